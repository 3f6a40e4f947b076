#!/usr/bin/env bash
# Makes the application icon's PNGs from its SVG source:
#   data/icons/texmill.svg -> data/icons/texmill-SIZE.png
# The PNGs are kept in the repository, so building needs no SVG renderer;
# run this after changing the SVG (needs rsvg-convert, Debian's
# librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png texmill.svg --output "texmill-$size.png"
done
