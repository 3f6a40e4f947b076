#!/usr/bin/env bash
# Makes the README's picture of the 3D view: starts Texmill on a display of
# its own (Xvfb, Mesa's software OpenGL), renders the default project (F5),
# opens View > 3D View (F7) and keeps that window as
#   data/screenshots/texmill-3d-view.png
# The picture is kept in the repository; run this after changing what the
# 3D view looks like (needs xdotool and ImageMagick's import). BUILD names
# the build folder whose app/texmill is used (default: build, made as
# scripts/run.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

# On the display of its own: PROGRAM OUTPUT.
if [ "${1:-}" = "--on-display" ]; then
  # No settings of the user's; no window manager, so keys go to the window
  # under the pointer.
  XDG_CONFIG_HOME=$(mktemp -d)
  export XDG_CONFIG_HOME
  "$2" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
  main=$(xdotool search --sync --name '^Texmill' | head -n 1)
  sleep 2
  xdotool mousemove --window "$main" 200 200
  xdotool key F5
  sleep 8
  xdotool key F7
  view=$(xdotool search --sync --name '^3D View$' | head -n 1)
  xdotool windowmove "$view" 0 0
  sleep 6
  import -window "$view" "$3"
  exit 0
fi

build=${BUILD:-build}
if [ ! -x "$build/app/texmill" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTEXMILL_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target texmill
fi
mkdir -p data/screenshots
out=$PWD/data/screenshots/texmill-3d-view.png

xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" --on-display "$PWD/$build/app/texmill" "$out"
echo "wrote $out"
