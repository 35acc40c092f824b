#!/usr/bin/env bash
# Installs the dependencies, checks the source tree, builds everything and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-tree.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)" "$@"
