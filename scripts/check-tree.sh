#!/usr/bin/env bash
# Checks of the source tree that need no build, run by scripts/test.sh before
# it builds. Each check reports what it found; the script fails when any did.
# Add a check as one more block that calls `fail`.
#
# The layers, lowest first: each line is a folder (its CMake target) and the
# layers its files may include besides their own folder. A layer names only
# layers above it in this list, so no two layers can include each other.
# A sub-folder listed is a layer of its own, apart from its parent folder:
# views/ holds the window's controller above its four roles, of which the
# tree and the rulers know nothing of each other.
# tests/, bench/ and content/ are no layer and may include any; a layer
# includes none of them. A source file in a folder of neither list fails:
# such a folder would pass includes on unchecked, out of one layer into
# another.
FREE_FOLDERS="tests bench content"
read -r -d '' LAYERS <<'END'
platform          orvex_platform   -
storage           orvex_storage    platform
model             orvex_model      storage platform
solverlib         orvex_solverlib  storage platform
solve             orvex_solve      solverlib model storage platform
rc/graphics       orvex_graphics   -
dialogs           orvex_dialogs    rc/graphics model storage platform
views/shared      orvex_views      rc/graphics
views/commands    orvex_views      views/shared model storage platform
views/tree        orvex_views      rc/graphics views/commands views/shared model storage platform
views/rulers      orvex_views      views/commands views/shared dialogs model storage platform
views/itemdialogs orvex_views      views/tree views/commands views/shared dialogs model storage platform
views             orvex_views      views/itemdialogs views/rulers views/tree views/commands views/shared dialogs model storage platform
solve/gui         orvex_solve_gui  rc/graphics views/rulers views/tree views/shared dialogs solve solverlib model storage platform
app               orvex_app        rc/graphics solve/gui views views/itemdialogs views/rulers views/tree views/commands views/shared dialogs solve model storage platform
END
# Only storage/ talks to SQLite itself; the others go through its statements.
SQLITE_FOLDERS="storage tests bench"
# Includes resolve as the compiler resolves them: a quoted name in the
# including file's folder first, then against the include root, the source
# root of every target (orvex_graphics adds its generated headers, which
# live in the build and belong to rc/graphics/).
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
fail() {
    echo "check-tree: $*" >&2
    status=1
}

# The tree's files as the compiler finds them, named from its root: in a
# checkout, git's list with the files not yet added and not ignored, less
# those deleted and not yet staged; in a source tarball, all files but
# build folders.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    mapfile -t listed < <(git ls-files --cached --others --exclude-standard | sort -u)
    files=()
    for f in "${listed[@]}"; do
        [ -f "$f" ] && files+=("$f")
    done
else
    mapfile -t files < <(find . \( -name '.git' -o -name 'build*' \) -prune -o -type f -print | sed 's|^\./||' | sort)
fi
sources=()
for f in "${files[@]}"; do
    case "$f" in *.cpp | *.h) sources+=("$f") ;; esac
done

# Every source lies in a layer or in a folder that is none.
astray="$(printf '%s\n' "${sources[@]}" | awk -v layers="$LAYERS" -v free="$FREE_FOLDERS" '
    BEGIN {
        n = split(layers, line, "\n")
        for (i = 1; i <= n; i++)
            if (split(line[i], field, " ") >= 1)
                folder[field[1]] = 1
        n = split(free, field, " ")
        for (i = 1; i <= n; i++)
            folder[field[i]] = 1
    }
    NF {
        for (name in folder)
            if (index($0, name "/") == 1)
                next
        printf "%s: lies in no layer\n", $0
    }
')"
if [ -n "$astray" ]; then
    echo "$astray" >&2
    fail "sources outside the layers: add their folder to the list at the head of scripts/check-tree.sh"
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

# Every include of ours as "file<TAB>resolved path<TAB>as written", and every
# SQLite header as "file<TAB>header"; a name that resolves to no file of the
# tree (a system header) is no include of ours. A file of ours that a
# source includes is read for its own includes whatever its name (.xpm,
# .inc), and so on until no new one turns up.
scan() {
    printf '%s\n' "${files[@]}" | awk -v layers="$LAYERS" '
    function normal(path,    n, part, i, out, depth, kept) {
        n = split(path, part, "/")
        depth = 0
        for (i = 1; i <= n; i++) {
            if (part[i] == "" || part[i] == ".")
                continue
            if (part[i] == "..") {
                if (depth == 0)
                    return ""
                depth--
            } else {
                kept[++depth] = part[i]
            }
        }
        out = ""
        for (i = 1; i <= depth; i++)
            out = out (i > 1 ? "/" : "") kept[i]
        return out
    }
    function folder(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "" }
    function ours(path,    top) { top = path; sub(/\/.*/, "", top); return path ~ /\// && (top in layerTop) }
    NR == FNR { exists[$0] = 1; next }
    FNR == 1 {
        if (!started) {
            n = split(layers, line, "\n")
            for (i = 1; i <= n; i++)
                if (split(line[i], field, " ") >= 1) {
                    top = field[1]
                    sub(/\/.*/, "", top)
                    layerTop[top] = 1
                }
            started = 1
        }
        here = folder(FILENAME)
    }
    match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^<>"]+[>"]/) {
        written = substr($0, RSTART, RLENGTH)
        sub(/^[^<"]*/, "", written)
        quoted = substr(written, 1, 1) == "\""
        name = substr(written, 2, length(written) - 2)
        if (name ~ /(^|\/)(sqlite3|wxsqlite3)\.h$/)
            print "sqlite\t" FILENAME "\t" name
        local = quoted ? normal((here == "" ? "" : here "/") name) : ""
        rooted = name ~ /^\.\.?\// ? "" : normal(name)
        target = ""
        if (local != "" && (local in exists))
            target = local
        else if (rooted != "" && (rooted in exists))
            target = rooted
        else if (rooted != "" && ours(rooted))
            target = rooted
        else if (local != "" && ours(local))
            target = local
        if (target != "")
            print "edge\t" FILENAME "\t" target "\t" written
    }
' - "$@"
}
includes="$(scan "${sources[@]}")"
declare -A read_already
for f in "${sources[@]}"; do
    read_already["$f"]=1
done
found="$includes"
while :; do
    more=()
    while IFS=$'\t' read -r kind _ target _; do
        if [ "$kind" = edge ] && [ -z "${read_already["$target"]+x}" ] && [ -f "$target" ]; then
            read_already["$target"]=1
            more+=("$target")
        fi
    done <<<"$found"
    [ ${#more[@]} -eq 0 ] && break
    found="$(scan "${more[@]}")"
    includes="$includes"$'\n'"$found"
done
edges="$(printf '%s\n' "$includes" | awk -F'\t' '$1 == "edge" { print $2 "\t" $3 "\t" $4 }')"

# Layers: a file includes its own layer and those its layer names, nothing
# else; the deepest folder of the list a file lies in is its layer. A file
# of a layer includes no file that lies in none.
upward="$(printf '%s\n' "$edges" | awk -F'\t' -v layers="$LAYERS" '
    function layer(path,    best, name) {
        best = ""
        for (name in may)
            if (index(path, name "/") == 1 && length(name) > length(best))
                best = name
        return best
    }
    BEGIN {
        n = split(layers, line, "\n")
        for (i = 1; i <= n; i++) {
            count = split(line[i], field, " ")
            if (count < 3)
                continue
            name = field[1]
            may[name] = name
            for (j = 3; j <= count; j++) {
                if (field[j] == "-")
                    continue
                if (!(field[j] in may))
                    printf "layer list: %s names %s, which is not below it\n", name, field[j]
                may[name] = may[name] " " field[j]
            }
        }
    }
    NF >= 2 {
        from = layer($1)
        to = layer($2)
        if (from != "" && to == "")
            printf "%s: includes %s%s, which lies in no layer\n", $1, $2, $3 == "\"" $2 "\"" ? "" : " as " $3
        else if (from != "" && index(" " may[from] " ", " " to " ") == 0)
            printf "%s: includes %s%s (%s/ may not include %s/)\n", $1, $2, \
                $3 == "\"" $2 "\"" ? "" : " as " $3, from, to
    }
')"
if [ -n "$upward" ]; then
    echo "$upward" >&2
    fail "a layer includes one it may not: see the list at the head of scripts/check-tree.sh"
fi

# The files of every folder include one another one way only: no cycle,
# counting a .cpp and its .h as one unit.
cycles="$(printf '%s\n' "$edges" | awk -F'\t' '
    function unit(path) { sub(/\.(h|cpp)$/, "", path); return path }
    NF >= 2 {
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
    fail "include cycles: break them with a forward declaration or a narrow interface"
fi

# SQLite's own header and wxSQLite3's belong to the storage layer; the
# others read and write through its statements and transactions.
sqlite="$(printf '%s\n' "$includes" | awk -F'\t' -v allowed="$SQLITE_FOLDERS" '
    BEGIN { n = split(allowed, folder, " ") }
    $1 == "sqlite" {
        for (i = 1; i <= n; i++)
            if (index($2, folder[i] "/") == 1)
                next
        printf "%s: includes %s\n", $2, $3
    }
')"
if [ -n "$sqlite" ]; then
    echo "$sqlite" >&2
    fail "a SQLite header outside storage/: use storage/SQLiteStatement.h and storage/StoreTransaction.h"
fi

exit $status
