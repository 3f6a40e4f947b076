#!/usr/bin/env bash
# Installs what is missing, builds Texmill and its tests with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test. Window tests run
# under Xvfb, so no display is needed. The tests of the multi-threaded code
# (the noise-map layer's and the render job's) then run once more in a
# ThreadSanitizer build. Last, the fuzz targets are
# built and each runs over its corpus and a fixed number of new inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTEXMILL_SANITIZE=ON -DTEXMILL_TESTS=ON -DTEXMILL_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
(cd build-test && ctest --output-on-failure -j"$(nproc)")

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTEXMILL_TSAN=ON -DTEXMILL_TESTS=ON -DTEXMILL_WERROR=ON >/dev/null
cmake --build build-tsan -j"$(nproc)" --target noisemap_tests render_tests
(cd build-tsan && ctest --output-on-failure --no-tests=error -j"$(nproc)" -R '^(Parallel|RenderThreads)')

bash scripts/fuzz.sh check
