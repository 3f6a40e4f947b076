#!/usr/bin/env bash
# Renders a small picture of each example project for the README:
#   data/examples/NAME.xml -> data/examples/pictures/NAME.png
# The pictures are kept in the repository; run this after changing an
# example. Takes the texmill-render to use (default: build/cli/texmill-render).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
render="${1:-$root/build/cli/texmill-render}"
size=160
mkdir -p "$root/data/examples/pictures"
for project in "$root"/data/examples/*.xml; do
  name=$(basename "$project" .xml)
  # A sphere's picture is twice as wide as the size asked for.
  "$render" --quiet --strict --size "${size}x${size}" "$project" "$root/data/examples/pictures/$name.png"
done
