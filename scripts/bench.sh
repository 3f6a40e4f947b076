#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them. Benchmarks that need
# a window run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTEXMILL_TESTS=OFF -DTEXMILL_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)"
for b in build-bench/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  case "$b" in
    *gui*) xvfb-run -a -s "-screen 0 1600x1200x24" "$b" "$@" ;;
    *) "$b" "$@" ;;
  esac
done
