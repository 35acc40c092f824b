#!/usr/bin/env bash
# Installs the dependencies, builds Orvex and VLMLib (not the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Orvex VLMLib
exec build/bin/Orvex "$@"
