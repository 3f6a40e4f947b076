#!/usr/bin/env bash
# Installs what is missing, builds Texmill and starts it.
# Pass --comma to start texmill-comma, the build whose defaults use decimal commas.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTEXMILL_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
program=build/app/texmill
if [ "${1:-}" = "--comma" ]; then
  program=build/app/texmill-comma
fi
exec "$program"
