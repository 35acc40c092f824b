#!/usr/bin/env bash
# Installs what building and running need, builds Orvex, VLMLib and the
# content staged beside them (help book, guide, sample model; not the tests)
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
# A new build folder leaves the tests out, whose packages are not installed
# here; one that scripts/test.sh set up keeps them.
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DORVEX_BUILD_TESTS=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build build --target Orvex VLMLib orvex_content
# The built program finds the staged content beside its own folder.
exec build/bin/Orvex "$@"
