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

# Layers: a folder includes its own headers and those of the layers below
# it, never one above. platform/ and rc/graphics/ stand apart: they include
# only themselves. solverlib/ sees only storage/; solve/gui/ is the one part
# of solve/ that sees dialogs/ and views/; nothing but app/ includes app/.
# The edges are "file<TAB>included header", one for each include of ours.
edges="$(awk '
    match($0, /^[ \t]*#[ \t]*include[ \t]*"(storage|platform|model|solverlib|solve|dialogs|views|app|rc)\/[^"]*"/) {
        header = substr($0, RSTART, RLENGTH)
        sub(/^[^"]*"/, "", header)
        sub(/"$/, "", header)
        print FILENAME "\t" header
    }
' "${sources[@]}")"
upward="$(printf '%s\n' "$edges" | awk -F'\t' '
    function layer(path) {
        if (path ~ /^solve\/gui\//)
            return "solve/gui"
        sub(/\/.*/, "", path)
        return path
    }
    BEGIN {
        may["platform"] = "platform"
        may["rc"] = "rc"
        may["storage"] = "storage platform"
        may["model"] = "model storage platform"
        may["solverlib"] = "solverlib storage"
        may["solve"] = "solve solverlib model storage platform"
        may["dialogs"] = "dialogs solve solverlib model storage platform rc"
        may["views"] = "views dialogs solve solverlib model storage platform rc"
        may["solve/gui"] = "solve/gui views dialogs solve solverlib model storage platform rc"
        may["app"] = "app solve/gui views dialogs solve solverlib model storage platform rc"
    }
    # Tests, benches and tools may include any layer.
    NF == 2 && (layer($1) in may) {
        from = layer($1); to = layer($2)
        if (index(" " may[from] " ", " " to " ") == 0)
            printf "%s: includes %s (%s/ may not include %s/)\n", $1, $2, from, to
    }
')"
if [ -n "$upward" ]; then
    echo "$upward" >&2
    fail "a layer includes a layer above it"
fi

# The files of views/ and app/ include one another one way only: no cycle,
# counting a .cpp and its .h as one unit.
cycles="$(printf '%s\n' "$edges" | awk -F'\t' '
    function unit(path) { sub(/\.(h|cpp)$/, "", path); return path }
    $1 ~ /^(views|app)\// && $2 ~ /^(views|app)\// {
        a = unit($1); b = unit($2)
        if (a != b && !((a, b) in edge)) {
            edge[a, b] = 1
            next_of[a] = next_of[a] " " b
            units[a] = 1; units[b] = 1
        }
    }
    function visit(u,    n, list, i, v, j, path) {
        state[u] = 1
        stack[++depth] = u
        n = split(next_of[u], list, " ")
        for (i = 1; i <= n; i++) {
            v = list[i]
            if (state[v] == 1) {
                for (j = depth; stack[j] != v; j--)
                    ;
                path = ""
                for (; j <= depth; j++)
                    path = path stack[j] " -> "
                print path v
            } else if (!state[v]) {
                visit(v)
            }
        }
        depth--
        state[u] = 2
    }
    END {
        for (u in units)
            if (!state[u])
                visit(u)
    }
' | sort)"
if [ -n "$cycles" ]; then
    echo "$cycles" >&2
    fail "include cycles among views/ and app/: break them with a forward declaration or a narrow interface"
fi

# The model reads and writes through the storage layer's statements: no
# SQLite header of its own (wxSQLite3's included).
sqliteInModel="$(grep -rln 'sqlite3\.h' model/ 2>/dev/null)"
if [ -n "$sqliteInModel" ]; then
    echo "$sqliteInModel" >&2
    fail "model/ includes a SQLite header: use storage/SQLiteStatement.h"
fi

exit $status
