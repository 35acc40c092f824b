#!/usr/bin/env bash
# scripts/check-tree.sh on small trees of its own: a tree whose layers
# include one another in order passes; an include of a layer above, or a
# cycle among the files of views/ or app/, fails and is named.
# check-tree-test.sh <scripts/check-tree.sh> <.clang-format>
set -uo pipefail
SCRIPT="$1"
STYLE="$2"

T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); cat "$T/out"; fi
}
# A fresh tree of "file:included header ..." entries; the script's result
# in $status, what it said in $T/out.
tree() {
    rm -rf "$T/tree"
    mkdir -p "$T/tree/scripts"
    cp "$SCRIPT" "$T/tree/scripts/check-tree.sh"
    cp "$STYLE" "$T/tree/.clang-format"
    local entry file header
    for entry in "$@"; do
        file="${entry%%:*}"
        mkdir -p "$T/tree/$(dirname "$file")"
        : >>"$T/tree/$file"
        for header in ${entry#*:}; do
            printf '#include "%s"\n' "$header" >>"$T/tree/$file"
        done
    done
    (cd "$T/tree" && git init -q && git add -A) || exit 1
    bash "$T/tree/scripts/check-tree.sh" >"$T/out" 2>&1
    status=$?
}
said() { grep -qF -- "$1" "$T/out"; }

# In order: every layer includes its own and those below it; a .cpp
# includes its own .h, which is no cycle.
tree "platform/P.h:" "storage/S.h:platform/P.h" "model/M.h:storage/S.h" "solverlib/L.h:storage/S.h" \
    "solve/V.h:solverlib/L.h model/M.h" "dialogs/D.h:model/M.h" "views/A.h:dialogs/D.h" "views/A.cpp:views/A.h" \
    "views/B.cpp:views/A.h" "solve/gui/G.h:views/A.h solve/V.h" "app/F.h:solve/gui/G.h views/B.h rc/graphics/I.h" \
    "views/B.h:" "rc/graphics/I.h:" "tests/views/T.cpp:app/F.h"
check "a tree in layer order passes" [ "$status" -eq 0 ]

# Upward includes, each alone in an otherwise sound tree.
for upward in "storage/S.cpp:model/M.h" "platform/P.cpp:storage/S.h" "solverlib/L.cpp:model/M.h" \
    "solve/V.cpp:views/A.h" "dialogs/D.cpp:views/A.h" "views/A.cpp:app/F.h" "solve/gui/G.cpp:app/F.h" \
    "model/M.cpp:rc/graphics/I.h"; do
    tree "storage/S.h:" "model/M.h:" "views/A.h:" "app/F.h:" "rc/graphics/I.h:" "$upward"
    check "${upward%%:*} including ${upward#*:} fails" [ "$status" -ne 0 ]
    check "and is named" said "${upward%%:*}: includes ${upward#*:}"
done

# A cycle through a .cpp and the other unit's header.
tree "views/A.h:" "views/A.cpp:views/A.h views/B.h" "views/B.h:" "views/B.cpp:views/B.h views/C.h" "views/C.h:views/A.h"
check "a cycle among views/ fails" [ "$status" -ne 0 ]
# Where the walk enters the cycle depends on awk's order of keys.
check "and is shown" bash -c "grep -qF 'views/A -> views/B' '$T/out' && grep -qF 'views/B -> views/C' '$T/out' &&
    grep -qF 'views/C -> views/A' '$T/out'"

# Across views/ and app/ (app above views, so the upward include fails too).
tree "views/A.h:" "views/A.cpp:app/F.h" "app/F.h:" "app/F.cpp:views/A.h"
check "a cycle across views/ and app/ fails" said "include cycles among views/ and app/"

exit $((failures > 0))
