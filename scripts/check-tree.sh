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

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t sources < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

# One house style: the tree is formatted with .clang-format.
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    fail "files above are not formatted: run clang-format -i on them"
fi

# No wxSQLite3 failure loses its cause: every catch of the exception names it,
# and its body hands it on (KeepError, TraceSqlError) or reads its message.
dropped="$(awk '
    function report(i) {
        if (!found[i])
            printf "%s:%d: catch of wxSQLite3Exception drops its message\n", file[i], line[i]
    }
    FNR == 1 { while (open > 0) report(open--); depth = 0 }
    {
        for (i = 1; i <= open; i++)
            if ($0 ~ "(KeepError|TraceSqlError)\\(" name[i] "[,)]" || $0 ~ "[^A-Za-z0-9_]" name[i] "\\.GetMessage\\(")
                found[i] = 1
        if ($0 ~ /catch *\( *const wxSQLite3Exception *&/) {
            if (match($0, /wxSQLite3Exception *& *[A-Za-z_][A-Za-z0-9_]* *\)/)) {
                n = substr($0, RSTART, RLENGTH)
                sub(/wxSQLite3Exception *& */, "", n)
                sub(/ *\)$/, "", n)
                # The body closes where the depth falls back to that of the
                # try block opening line: before any brace on this line
                # but those that close the try block.
                before = substr($0, 1, index($0, "catch") - 1)
                open++
                name[open] = n; file[open] = FILENAME; line[open] = FNR; found[open] = 0
                start[open] = depth - gsub(/\}/, "}", before)
                # The body may begin on this very line.
                rest = substr($0, RSTART + RLENGTH)
                if (rest ~ "(KeepError|TraceSqlError)\\(" n "[,)]" || rest ~ "[^A-Za-z0-9_]" n "\\.GetMessage\\(")
                    found[open] = 1
            } else {
                printf "%s:%d: unnamed catch of wxSQLite3Exception drops its message\n", FILENAME, FNR
            }
        }
        text = $0
        opened = gsub(/\{/, "{", text)
        closed = gsub(/\}/, "}", text)
        depth += opened - closed
        while (open > 0 && depth <= start[open] && FNR > line[open]) report(open--)
    }
    END { while (open > 0) report(open--) }
' "${sources[@]}")"
if [ -n "$dropped" ]; then
    echo "$dropped" >&2
    fail "keep the cause: name the exception and pass it to KeepError or TraceSqlError"
fi

# Layers: the database layer and the platform layers sit below the model and
# include nothing from it.
upward="$(grep -rn '#include "model/' storage platform)"
if [ -n "$upward" ]; then
    echo "$upward" >&2
    fail "storage/ and platform/ include model/ headers"
fi

# The model reads and writes through the storage layer's statements: no
# SQLite header of its own (wxSQLite3's included).
sqliteInModel="$(grep -rln 'sqlite3\.h' model/ 2>/dev/null)"
if [ -n "$sqliteInModel" ]; then
    echo "$sqliteInModel" >&2
    fail "model/ includes a SQLite header: use storage/SQLiteStatement.h"
fi

exit $status
