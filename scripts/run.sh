#!/usr/bin/env bash
# Installs the dependencies, builds Orvex, VLMLib and the content staged
# beside them (help book, guide, sample model; not the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Orvex VLMLib orvex_content
# Only the first folder of XDG_CONFIG_DIRS is read for the installation
# folder: the build tree's settings file names the staged content.
export XDG_CONFIG_DIRS="$PWD/build/etc/xdg${XDG_CONFIG_DIRS:+:$XDG_CONFIG_DIRS}"
exec build/bin/Orvex "$@"
