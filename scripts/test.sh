#!/usr/bin/env bash
# Installs what is missing, builds Texmill and its tests with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test. Window tests run
# under Xvfb, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTEXMILL_SANITIZE=ON -DTEXMILL_TESTS=ON -DTEXMILL_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)"
