#!/usr/bin/env bash
# scripts/check-tree.sh on small trees of its own: a tree whose layers
# include one another as its list allows passes; an include the list does
# not allow, however it is written and whatever file it passes through, an
# include the script cannot follow, a symbolic link, a source in no layer,
# a cycle in any folder, or a SQLite header outside storage/ fails and is
# named, in a checkout, staged or not, or a tarball.
# check-tree-test.sh <scripts/check-tree.sh> <.clang-format>
set -uo pipefail
SCRIPT="$1"
STYLE="$2"

T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

# The test runs the script on some thirty trees: the harness uses
# the shell's own commands wherever it can, as each program started costs more
# than the tree's check itself on a busy machine. The script and its style
# are read once and written into each tree as they are.
IFS= read -r -d '' script_text <"$SCRIPT"
IFS= read -r -d '' style_text <"$STYLE"
# Only the cases of formatting, and the trees that must pass as a whole, need
# the real clang-format; elsewhere a stand-in that finds everything formatted
# keeps the case to the includes it is about, at a fraction of the cost.
mkdir -p "$T/stand-in"
printf '#!/bin/sh\nexit 0\n' >"$T/stand-in/clang-format"
chmod +x "$T/stand-in/clang-format"

failures=0
out=""
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); printf '%s' "$out"; fi
}
# A fresh tree of "file:included header ..." entries, a header written as
# "name" unless it comes in angle brackets; the script's result in $status,
# what it said in $out. With TARBALL=1 the tree is no git checkout, and with
# FORMAT=1 the script runs the real clang-format. In a checkout, an entry
# "+file:..." is written after the others are added to git's index,
# "-file:..." is added and then deleted, and ".gitignore:..." gets its words
# as patterns. "file::text" writes the text as it stands; "link=target"
# makes a symbolic link.
write() { # entry
    local file="${1%%:*}" header
    if [ "$file" = "$1" ]; then
        ln -s "${1#*=}" "$T/tree/${1%%=*}"
        return
    fi
    case "$1" in *::*)
        printf '%s\n' "${1#*::}" >>"$T/tree/$file"
        return
        ;;
    esac
    : >>"$T/tree/$file"
    for header in ${1#*:}; do
        case "$file:$header" in
            .gitignore:*) printf '%s\n' "$header" >>"$T/tree/$file" ;;
            *:"<"*) printf '#include %s\n' "$header" >>"$T/tree/$file" ;;
            *) printf '#include "%s"\n' "$header" >>"$T/tree/$file" ;;
        esac
    done
}
tree() {
    rm -rf "$T/tree"
    # Every folder the entries need, made at once.
    local entry name folders=("$T/tree/scripts")
    for entry in "$@"; do
        entry="${entry#[+-]}"
        name="${entry%%:*}"
        [ "$name" = "$entry" ] && name="${entry%%=*}"
        [[ "$name" == */* ]] && folders+=("$T/tree/${name%/*}")
    done
    mkdir -p "${folders[@]}"
    printf '%s' "$script_text" >"$T/tree/scripts/check-tree.sh"
    printf '%s' "$style_text" >"$T/tree/.clang-format"
    for entry in "$@"; do
        case "$entry" in
            +*) ;;
            -*) write "${entry#-}" ;;
            *) write "$entry" ;;
        esac
    done
    if [ "${TARBALL:-0}" != 1 ]; then
        { git -C "$T/tree" init -q --template= && git -C "$T/tree" add -A; } || exit 1
    fi
    for entry in "$@"; do
        case "$entry" in
            +*) write "${entry#+}" ;;
            -*) entry="${entry#-}" && rm "$T/tree/${entry%%:*}" ;;
        esac
    done
    if [ "${FORMAT:-0}" = 1 ]; then
        bash "$T/tree/scripts/check-tree.sh" >"$T/out" 2>&1
    else
        PATH="$T/stand-in:$PATH" bash "$T/tree/scripts/check-tree.sh" >"$T/out" 2>&1
    fi
    status=$?
    out=""
    IFS= read -r -d '' out <"$T/out"
}
said() { [[ "$out" == *"$1"* ]]; }
said_each() {
    local text
    for text in "$@"; do
        said "$text" || return 1
    done
}
# Whether one line of what the script said holds both texts.
said_line() {
    local line
    while IFS= read -r line; do
        [[ "$line" == *"$1"* && "$line" == *"$2"* ]] && return 0
    done <<<"$out"
    return 1
}
# Whether a line of what the script said matches the extended expression.
said_like() {
    local line
    while IFS= read -r line; do
        [[ "$line" =~ $1 ]] && return 0
    done <<<"$out"
    return 1
}

# In order: every layer includes its own and those below it; a .cpp
# includes its own .h, which is no cycle.
FORMAT=1 tree "platform/P.h:" "storage/S.h:platform/P.h" "model/M.h:storage/S.h" "solverlib/L.h:storage/S.h" \
    "solve/V.h:solverlib/L.h model/M.h" "dialogs/D.h:model/M.h" "views/A.h:dialogs/D.h" "views/A.cpp:views/A.h" \
    "views/B.cpp:views/A.h" "solve/gui/G.h:views/rulers/R.h solve/V.h" \
    "app/F.h:solve/gui/G.h views/B.h rc/graphics/I.h" "views/B.h:views/itemdialogs/W.h views/rulers/R.h" \
    "views/itemdialogs/W.h:views/tree/T.h views/commands/C.h" "views/tree/T.h:views/commands/C.h views/shared/S.h" \
    "views/rulers/R.h:views/commands/C.h views/shared/S.h dialogs/D.h" "views/commands/C.h:views/shared/S.h model/M.h" \
    "views/shared/S.h:rc/graphics/I.h" "rc/graphics/I.h:" "tests/views/T.cpp:app/F.h tests/support/H.h" \
    "tests/support/H.h:model/M.h" "bench/B.cpp:tests/support/H.h app/F.h" "content/C.cpp:model/M.h"
check "a tree in layer order passes" [ "$status" -eq 0 ]

# The same folder, ../ and angle brackets resolve within the allowed layers;
# system headers and SQLite's in storage/ and tests/ are no breach.
FORMAT=1 tree "storage/S.h:" "storage/S.cpp:S.h <sqlite3.h>" "storage/T.cpp:<wx/wxsqlite3.h>" "model/M.h:../storage/S.h" \
    "model/M.cpp:M.h <wx/string.h>" "solve/V.h:" "solve/gui/G.h:../V.h" "solve/gui/G.cpp:<solve/gui/G.h>" \
    "tests/storage/T.cpp:<sqlite3.h>" "bench/B.cpp:<sqlite3.h>"
check "includes by folder, ../ and <> within their layers pass" [ "$status" -eq 0 ]

# The cases of each table below lie in one tree, in an otherwise sound one:
# each must be named on its own, so that one found does not hide another.

# Upward includes.
upwards=("storage/S.cpp:model/M.h" "platform/P.cpp:storage/S.h" "solverlib/L.cpp:model/M.h"
    "solve/V.cpp:views/A.h" "dialogs/D.cpp:views/A.h" "views/A.cpp:app/F.h" "solve/gui/G.cpp:app/F.h"
    "model/M.cpp:rc/graphics/I.h" "views/A.cpp:solve/V.h" "dialogs/D.cpp:solve/V.h" "app/F.cpp:solverlib/L.h")
tree "storage/S.h:" "model/M.h:" "views/A.h:" "app/F.h:" "rc/graphics/I.h:" "solve/V.h:" "solverlib/L.h:" "${upwards[@]}"
for upward in "${upwards[@]}"; do
    check "${upward%%:*} including ${upward#*:} fails" [ "$status" -ne 0 ]
    check "and is named" said "${upward%%:*}: includes ${upward#*:}"
done

# Every name the compiler takes as C or C++, and the fragments of C++
# headers, is a source: an upward include in one fails as in a .cpp, and
# the file is formatted and must lie in a layer.
suffixes=(c i h cc cp cxx cpp CPP c++ C ii hh H hp hxx hpp HPP h++ tcc inl ipp tpp txx m mi mm M mii cppm ccm
    cxxm c++m ixx mpp)
suffixed=()
for suffix in "${suffixes[@]}"; do
    suffixed+=("storage/S.$suffix:app/F.h")
done
tree "storage/S.h:" "app/F.h:" "${suffixed[@]}"
for suffix in "${suffixes[@]}"; do
    check "storage/S.$suffix including app/F.h fails" [ "$status" -ne 0 ]
    check "and is named" said "storage/S.$suffix: includes app/F.h (storage/ may not include app/)"
done
tree "model/M.h:" "util/Bridge.cc:model/M.h"
check "a .cc in no layer is named" said "util/Bridge.cc: lies in no layer"
FORMAT=1 tree "storage/S.cxx::int  x;"
check "an unformatted .cxx fails" said "files above are not formatted"
# A source and its header are one unit whatever their names.
tree "views/A.hh:" "views/A.cc:views/A.hh views/B.hpp" "views/B.hpp:" "views/B.cxx:views/B.hpp views/A.hh"
check "a cycle through a .cc and a .cxx fails" [ "$status" -ne 0 ]
check "and is shown" said_like 'views/(A -> views/B -> views/A|B -> views/A -> views/B)'

# The sub-folders of views/ are layers of their own: one of them including
# one above it, the tree and the rulers including each other, or any of them
# including the controller at views/ itself fails.
wrongs=("views/commands/C.cpp:views/tree/T.h" "views/shared/S.cpp:views/commands/C.h"
    "views/tree/T.cpp:views/rulers/R.h" "views/rulers/R.cpp:views/tree/T.h" "views/tree/T.cpp:views/itemdialogs/W.h"
    "views/itemdialogs/W.cpp:views/A.h" "views/rulers/R.cpp:views/A.h" "solve/gui/G.cpp:views/commands/C.h")
tree "views/shared/S.h:" "views/commands/C.h:" "views/tree/T.h:" "views/rulers/R.h:" "views/itemdialogs/W.h:" \
    "views/A.h:" "${wrongs[@]}"
for wrong in "${wrongs[@]}"; do
    from="${wrong%%:*}"
    to="${wrong#*:}"
    check "$from including $to fails" [ "$status" -ne 0 ]
    check "and is named" said "$from: includes $to (${from%/*}/ may not include ${to%/*}/)"
done

# No layer includes a file that lies in none (tests/, bench/, content/ or
# a folder the list does not name), however written: such a file would
# hand on what it includes unchecked.
astrays=("model/M.cpp:tests/support/H.h|tests/support/H.h" "app/F.cpp:<tests/support/H.h>|tests/support/H.h"
    "views/A.cpp:../bench/B.h|bench/B.h" "storage/S.cpp:content/C.h|content/C.h"
    "model/M.cpp:util/Bridge.h|util/Bridge.h" "model/M.cpp:M.h ../rc/R.h|rc/R.h")
tree "storage/S.h:" "model/M.h:" "views/A.h:" "app/F.h:" "tests/support/H.h:" "bench/B.h:" "content/C.h:" \
    "util/Bridge.h:app/F.h" "rc/R.h:" "${astrays[@]%|*}"
for astray in "${astrays[@]}"; do
    entry="${astray%|*}"
    check "${entry%%:*} including ${astray#*|} fails" [ "$status" -ne 0 ]
    check "and is named" said "${entry%%:*}: includes ${astray#*|}"
    check "as lying in no layer" said_line "${entry%%:*}: includes ${astray#*|}" ", which lies in no layer"
done
# A source in a folder the list does not name fails, whatever it includes.
tree "model/M.h:" "util/Bridge.h:model/M.h"
check "a source in util/ fails" [ "$status" -ne 0 ]
check "and is named" said "util/Bridge.h: lies in no layer"

# A file of a layer that is no source (a fragment, a picture) is read for
# its includes too, and so on through every file reached.
tree "model/M.h:" "app/F.h:" "model/M.cpp:model/Part.inc" "model/Part.inc:model/Deeper.inc" "model/Deeper.inc:app/F.h"
check "an upward include in an included fragment fails" [ "$status" -ne 0 ]
check "and is named" said "model/Deeper.inc: includes app/F.h (model/ may not include app/)"

# A checkout is checked as it stands: a file not yet added, and not
# ignored, counts; an ignored one does not; a file deleted but not yet
# staged is gone.
tree "storage/S.h:" "app/F.h:" "+storage/S.cpp:app/F.h"
check "an upward include in a file not yet added fails" [ "$status" -ne 0 ]
check "and is named" said "storage/S.cpp: includes app/F.h"
tree "model/M.h:" "+util/Bridge.h:app/F.h"
check "a file not yet added in no layer fails" said "util/Bridge.h: lies in no layer"
FORMAT=1 tree "storage/S.h:" "app/F.h:" ".gitignore:/out/ *.gen.h" "+out/storage/S.cpp:app/F.h" "+storage/S.gen.h:app/F.h"
check "ignored files are not checked" [ "$status" -eq 0 ]
FORMAT=1 tree "storage/S.h:" "-storage/S.cpp:S.h"
check "a file deleted and not yet staged is not checked" [ "$status" -eq 0 ]

# A cycle through a .cpp and the other unit's header.
tree "views/A.h:" "views/A.cpp:views/A.h views/B.h" "views/B.h:" "views/B.cpp:views/B.h views/C.h" "views/C.h:views/A.h"
check "a cycle among views/ fails" [ "$status" -ne 0 ]
# Where the walk enters the cycle depends on awk's order of keys.
check "and is shown" said_each "views/A -> views/B" "views/B -> views/C" "views/C -> views/A"

# Across views/ and app/ (app above views, so the upward include fails too).
tree "views/A.h:" "views/A.cpp:app/F.h" "app/F.h:" "app/F.cpp:views/A.h"
check "a cycle across views/ and app/ fails" said "app/F -> views/A -> app/F"

# Every way to reach app/ from storage/ that the compiler takes is caught:
# the include resolved as the preprocessor reads it, or refused where the
# script cannot resolve it from the text. The ways written in a file's text
# lie in one tree, a file each, and each is named on its own.
told=()
ways=()
way() { # what is said after the file's name, the entry after it
    told+=("$1")
    ways+=("$2")
}
upward='includes app/F.h (storage/ may not include app/)'
# Relative to the file or in angle brackets, as the compiler resolves it.
way 'includes app/F.h as "../app/F.h" (storage/ may not include app/)' ':../app/F.h'
way 'includes app/F.h as <app/F.h> (storage/ may not include app/)' ':<app/F.h>'
way 'includes app/F.h as "./app/F.h" (storage/ may not include app/)' ':./app/F.h'
way 'includes app/F.h as <./app/F.h> (storage/ may not include app/)' ':<./app/F.h>'
way "$upward" '::#include /* c */ "app/F.h"'
way "$upward" '::# /**/ include"app/F.h"'
way "$upward" $'::#include \\\n"app/F.h"'
way "$upward" $'::#inc\\  \nlude "app/F.h"'
way "$upward" $'::#include \\\r\n"app/F.h"\r'
way "$upward" $'::// a note\r#include "app/F.h"'
way "$upward" $'::\xef\xbb\xbf#include "app/F.h"'
way "$upward" $'::#\finclude "app/F.h"'
way "$upward" $'::/* a note\n */ #include "app/F.h"'
way "$upward" '::%:include "app/F.h"'
# What looks like a comment inside a raw string, after a digit separator
# or in a character or string literal opens none.
literals=$'::const char* s = R"x(" /*)x";\n'
literals+=$'int n = 1\'000; char q = \'"\'; const char* t = "/*";\n#include \\\n"app/F.h"\n// */'
way "$upward" "$literals"
way '#include ORVEX_FORM: a computed include' $'::#define ORVEX_FORM "app/F.h"\n#include ORVEX_FORM'
way '#include_next "app/F.h": the check follows #include alone' '::#include_next "app/F.h"'
way '#import "app/F.h": the check follows #include alone' '::#import "app/F.h"'
way 'includes "../../tree/app/F.h", which is looked up outside the tree' ':../../tree/app/F.h'
way "includes \"$T/tree/app/F.h\", which is looked up outside the tree" ":$T/tree/app/F.h"
written=()
for i in "${!ways[@]}"; do
    written+=("storage/W$i.cpp${ways[$i]}")
done
tree "storage/S.h:" "app/F.h:" "${written[@]}"
for i in "${!ways[@]}"; do
    printf -v named '%q' "${written[$i]}"
    check "$named fails" [ "$status" -ne 0 ]
    check "and is named" said "storage/W$i.cpp: ${told[$i]}"
done
# Links and ignored folders change the tree itself: a tree each.
hole() { # what is said, entries...
    local what="$1"
    shift
    tree "storage/S.h:" "app/F.h:" "$@"
    local named
    printf -v named '%q ' "$@"
    check "${named}fails" [ "$status" -ne 0 ]
    check "and is named" said "$what"
}
hole 'storage/L.h: a symbolic link' "storage/L.h=../app/F.h" "storage/S.cpp:storage/L.h"
hole 'storage/up: a symbolic link' "storage/up=../app" "storage/S.cpp:storage/up/F.h"
hole 'storage/S.cpp: includes storage/up/F.h through the symbolic link storage/up' ".gitignore:/storage/up" \
    "storage/up=../app" "storage/S.cpp:storage/up/F.h"
hole 'storage/S.cpp: includes gen/X.h, which lies in no layer' ".gitignore:/gen/" "gen/X.h:app/F.h" \
    "storage/S.cpp:gen/X.h"
TARBALL=1 hole 'storage/L.h: a symbolic link' "storage/L.h=../app/F.h" "storage/S.cpp:storage/L.h"

# The compiler reads no include in a comment, and neither does the check.
FORMAT=1 tree "storage/S.h:" "app/F.h:" $'storage/S.cpp::// #include "app/F.h"\n/* #include "app/F.h"\n#include "app/F.h" */'
check "includes in comments are not followed" [ "$status" -eq 0 ]

# A cycle closed by an include written without its folder.
tree "views/A.h:" "views/A.cpp:views/A.h views/B.h" "views/B.h:" "views/B.cpp:B.h A.h"
check "a cycle through a same-folder include fails" [ "$status" -ne 0 ]
check "and is shown" said_like 'views/(A -> views/B -> views/A|B -> views/A -> views/B)'

# Every folder is looked at, not only views/ and app/.
tree "model/M.h:" "model/M.cpp:model/M.h model/N.h" "model/N.h:" "model/N.cpp:model/N.h model/M.h"
check "a cycle among model/ fails" [ "$status" -ne 0 ]
check "and is shown" said_like 'model/(M -> model/N -> model/M|N -> model/M -> model/N)'

# SQLite's headers, however written, belong to storage/ alone.
breaches=("views/A.cpp:<sqlite3.h>" "model/M.cpp:<wx/wxsqlite3.h>" "solverlib/L.cpp:<wx/wxsqlite3.h>"
    "app/F.cpp:sqlite3.h")
tree "storage/S.h:" "${breaches[@]}"
for breach in "${breaches[@]}"; do
    header="${breach#*:}"
    header="${header#<}"
    check "${breach%%:*} including ${breach#*:} fails" [ "$status" -ne 0 ]
    check "and is named" said "${breach%%:*}: includes ${header%>}"
done

# A source tarball: no git, files found from the root, build folders left out.
TARBALL=1 tree "storage/S.h:" "app/F.h:" "storage/S.cpp:app/F.h"
check "an upward include in a tarball fails" [ "$status" -ne 0 ]
check "and is named" said "storage/S.cpp: includes app/F.h"
TARBALL=1 FORMAT=1 tree "storage/S.h:" "app/F.h:" "build-asan/storage/S.cpp:app/F.h" "build/x.cpp:<sqlite3.h>"
check "a tarball's build folders are not sources" [ "$status" -eq 0 ]

exit $((failures > 0))
