#!/bin/sh
# Joins the tiles of render_tile.sh into one R16 height map, once every task
# of the array has finished (submit.sh makes it depend on them).
#
#   sbatch --dependency=afterok:ARRAYJOB join_tiles.sh WxH NX NY TILEDIR OUTPUT.r16
#SBATCH --job-name=texmill-join
set -eu

exec python3 "${TEXMILL_EXAMPLES:-$(dirname "$0")}/join_r16.py" "$@"
