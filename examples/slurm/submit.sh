#!/bin/sh
# Renders a height map as NX x NY tiles across a Slurm cluster, one array
# task a tile, then joins them in a job that waits for the whole array.
#
#   submit.sh PROJECT.xml WxH NX NY LO,HI OUTPUT.r16
#
# The tiles go to OUTPUT's folder under tiles/. Prints the array job's
# number on standard error and the join job's on standard output; `squeue`
# shows the jobs, the joined map appears at OUTPUT. When a tile fails, Slurm
# cancels the join, which could never run; `scancel ARRAY JOIN` stops both.
# Every node needs texmill-render on its path (or TEXMILL_RENDER set) and
# the project and output folders shared with this one.
set -eu

if [ $# -ne 6 ]; then
  sed -n '2,12p' "$0" >&2
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
project=$(realpath "$1")
size=$2
nx=$3
ny=$4
range=$5
output=$(realpath "$6")
tiles=$(dirname "$output")/tiles
mkdir -p "$tiles"

array=$(sbatch --parsable --export=ALL --array=0-$((nx * ny - 1)) --output="$tiles/slurm-%A_%a.out" \
  "$here/render_tile.sh" "$project" "$size" "$nx" "$ny" "$range" "$tiles")
echo "array job ${array%%;*}" >&2
sbatch --parsable --export=ALL,TEXMILL_EXAMPLES="$here" --dependency=afterok:"${array%%;*}" --kill-on-invalid-dep=yes \
  --output="$tiles/slurm-%j.out" "$here/join_tiles.sh" "$size" "$nx" "$ny" "$tiles" "$output"
