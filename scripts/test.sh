#!/usr/bin/env bash
# Installs the dependencies, checks the source tree, builds everything and
# runs every test, then the headless and GUI tests again in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/check-tree.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_BUILD_TESTS=ON >/dev/null
cmake --build build
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)" "$@"
# The same tests again under AddressSanitizer and UBSan, so a use after free,
# a leak or undefined behaviour fails the run (the fuzz target has its own).
# The benchmark programs are built and kept compiling by the pass above.
cmake -S . -B build-asan -G Ninja -DORVEX_SANITIZE=ON -DORVEX_BUILD_TESTS=ON -DORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan
ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)" -L 'headless|gui' "$@"
