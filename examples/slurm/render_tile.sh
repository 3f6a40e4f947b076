#!/bin/sh
# One tile of a large height map, as one task of a Slurm job array: the
# task's number picks the tile, row after row from the top left.
#
#   sbatch --array=0-$((NX * NY - 1)) render_tile.sh PROJECT.xml WxH NX NY LO,HI TILEDIR
#
# writes TILEDIR/tile_x{x}_y{y}.r16, 16-bit heights that store LO to HI as 0
# to 65535 (every tile the same range, so that they join). submit.sh sends
# this job and the join that follows it.
#SBATCH --job-name=texmill-tile
#SBATCH --cpus-per-task=1
set -eu

project=$1
size=$2
nx=$3
ny=$4
range=$5
tiles=$6
task=${SLURM_ARRAY_TASK_ID:?run this as a job array task}

i=$((task % nx))
j=$((task / nx))
mkdir -p "$tiles"
exec "${TEXMILL_RENDER:-texmill-render}" --quiet --threads "${SLURM_CPUS_PER_TASK:-1}" \
  --size "$size" --mode height --height-range "$range" \
  --tiles "$nx,$ny" --tile "$i,$j" "$project" "$tiles/tile_x{x}_y{y}.r16"
