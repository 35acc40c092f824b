#!/usr/bin/env bash
# Checks of the source tree that need no build, run by scripts/test.sh before
# it builds. Each check reports what it found; the script fails when any did.
# Add a check as one more block that calls `fail`.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
fail() {
    echo "check-tree: $*" >&2
    status=1
}

# Layers: the database layer and the platform layers sit below the model and
# include nothing from it.
upward="$(grep -rn '#include "model/' storage platform)"
if [ -n "$upward" ]; then
    echo "$upward" >&2
    fail "storage/ and platform/ include model/ headers"
fi

exit $status
