#!/usr/bin/env bash
# Installs the dependencies, builds Orvex, VLMLib and the content staged
# beside them (help book, guide, sample model; not the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Orvex VLMLib orvex_content
# The built program finds the staged content beside its own folder.
exec build/bin/Orvex "$@"
