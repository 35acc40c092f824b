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
# The sources: every name g++ takes as C, C++ or their Objective kin by its
# suffix (the preprocessed .i and .ii too), the C++ module names CMake hands
# it, and the template and inline fragments of C++ headers. A file of any
# of them can be compiled, so each is checked as a .cpp is; a file of
# another name is read only when a source includes it.
SOURCE_SUFFIXES="c h i cc cp cxx cpp CPP c++ C ii hh H hp hxx hpp HPP h++ tcc inl ipp tpp txx
    m mi mm M mii cppm ccm cxxm c++m ixx mpp"
# Includes resolve as the compiler resolves them: a quoted name in the
# including file's folder first, then against the include root, the source
# root of every target (orvex_graphics adds its generated headers, which
# live in the build and belong to rc/graphics/), to whatever file is there,
# ignored or not. What cannot be resolved from the text alone fails: a
# computed include, #include_next, #import, a name looked up outside the
# tree, and a symbolic link.
set -uo pipefail
# The check starts few programs: its own test runs it on a hundred trees, and
# each program started costs more than a small tree's whole check.
case "$0" in
    */*) cd "${0%/*}/.." && cd -P . || exit 1 ;;
    *) cd .. && cd -P . || exit 1 ;;
esac

status=0
fail() {
    echo "check-tree: $*" >&2
    status=1
}

# The tree's files as the compiler finds them, named from its root: in a
# checkout, git's list with the files not yet added and not ignored, less
# those deleted and not yet staged; in a source tarball, all files but
# build folders. Symbolic links among them are kept apart.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    mapfile -t listed < <(git ls-files --cached --others --exclude-standard | sort -u)
else
    mapfile -t listed < <(find . \( -name '.git' -o -name 'build*' \) -prune -o \( -type f -o -type l \) -print |
        sed 's|^\./||' | sort)
fi
files=()
links=()
for f in "${listed[@]}"; do
    if [ -L "$f" ]; then
        links+=("$f")
    elif [ -f "$f" ]; then
        files+=("$f")
    fi
done
declare -A source_suffix
for suffix in $SOURCE_SUFFIXES; do
    source_suffix["$suffix"]=1
done
sources=()
for f in "${files[@]}"; do
    name="${f##*/}"
    if [[ "$name" == *.* ]] && [ -n "${source_suffix["${name##*.}"]+x}" ]; then
        sources+=("$f")
    fi
done

# A link would give one file a second folder, and with it a second layer.
if [ ${#links[@]} -gt 0 ]; then
    printf '%s: a symbolic link\n' "${links[@]}" >&2
    fail "symbolic links in the tree: keep each file in its one folder"
fi

# Every source lies in a layer or in a folder that is none.
printf -v source_lines '%s\n' "${sources[@]}"
astray="$(awk -v layers="$LAYERS" -v free="$FREE_FOLDERS" '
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
' <<<"$source_lines")"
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

# Every include of ours as "edge<TAB>file<TAB>resolved path<TAB>as written",
# every SQLite header as "sqlite<TAB>file<TAB>header", and every include
# the check cannot follow as "refuse<TAB>file<TAB>why"; a name that resolves
# to no file of the tree (a system header) is no include of ours. A file of
# ours that a source includes is read for its own includes whatever its
# name (.xpm, .inc), and so on until no new one turns up.
#
# The directives are read as the preprocessor reads them: a CR or CR LF
# ends a line too, a backslash (and blanks) before the end of a line joins
# the next, comments are blanks and a comment over several lines joins the
# text after it to the line it began on, while string, character and raw
# string literals hide what looks like a comment; %: is #. Every #if
# branch counts.
# Each runs in a command substitution of its own, which the awk at its end
# replaces rather than waits for.
lex() {
    LC_ALL=C exec awk '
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
    # Each place the compiler looks, in its order, as the path to try and
    # its name in the tree ("" where it lies outside).
    function candidate(path) { return "\t" path "\t" (path ~ /^\// ? "" : normal(path)) }
    function directive(text,    what, rest, header, name, where) {
        if (text !~ /^[ \t\f\v]*(#|%:)/)
            return
        sub(/^[ \t\f\v]*(#|%:)[ \t\f\v]*/, "", text)
        if (!match(text, /^[A-Za-z_][A-Za-z0-9_]*/))
            return
        what = substr(text, 1, RLENGTH)
        rest = substr(text, RLENGTH + 1)
        sub(/^[ \t\f\v]+/, "", rest)
        sub(/[ \t\f\v]+$/, "", rest)
        gsub(/[\t\f\v]/, " ", rest)
        if (what == "include_next" || what == "import") {
            print "refuse\t" file "\t#" what " " rest ": the check follows #include alone"
            return
        }
        if (what != "include")
            return
        if (rest !~ /^["<]/) {
            print "refuse\t" file "\t#include " rest ": a computed include"
            return
        }
        if (!match(rest, /^("[^"\\]+"|<[^>\\]+>)/)) {
            print "refuse\t" file "\t#include " rest ": a name the check cannot read"
            return
        }
        header = substr(rest, 1, RLENGTH)
        name = substr(header, 2, RLENGTH - 2)
        if (name ~ /(^|\/)(sqlite3|wxsqlite3)\.h$/)
            print "sqlite\t" file "\t" name
        where = ""
        if (substr(header, 1, 1) == "\"" && name !~ /^\//)
            where = candidate((here == "" ? "" : here "/") name)
        print "include\t" file "\t" header where candidate(name)
    }
    # Adds a line (a backslash and the line end taken out) to the current
    # one, without its comments.
    function logical(text,    i, n, c, k, rest, id, delim) {
        if (!comment && !raw && text !~ /\/\*|R"/ && text !~ /^[ \t\f\v]*(#|%:)/)
            return
        i = 1
        n = length(text)
        while (i <= n) {
            if (comment || raw) {
                k = index(substr(text, i), comment ? "*/" : closing)
                if (!k)
                    break
                i += k - 1 + (comment ? 2 : length(closing))
                comment = raw = 0
                current = current " "
                continue
            }
            c = substr(text, i, 1)
            if (c == "/" && substr(text, i + 1, 1) == "/")
                break
            if (c == "/" && substr(text, i + 1, 1) == "*") {
                comment = 1
                i += 2
            } else if (c == "\"" || c == "\047" || (c == "<" && current ~ includeHead)) {
                # To its end or the line end, as the preprocessor takes it.
                ender = c == "<" ? ">" : c
                for (k = i + 1; k <= n; k++) {
                    if (substr(text, k, 1) == "\\" && c != "<")
                        k++
                    else if (substr(text, k, 1) == ender)
                        break
                }
                current = current substr(text, i, k - i + 1)
                i = k + 1
            } else if (c ~ /[A-Za-z_]/) {
                match(substr(text, i), /^[A-Za-z_0-9]+/)
                id = substr(text, i, RLENGTH)
                i += RLENGTH
                current = current id
                rest = substr(text, i)
                if (id ~ /^(u8|u|U|L)?R$/ && match(rest, /^"[^ ()\\\t\f\v]*\(/) && RLENGTH <= 18) {
                    delim = substr(rest, 2, RLENGTH - 2)
                    closing = ")" delim "\""
                    raw = 1
                    current = current "\"\""
                    i += RLENGTH
                }
            } else if (c ~ /[0-9]/ || (c == "." && substr(text, i + 1, 1) ~ /[0-9]/)) {
                # A number, whose digit separators open no character literal.
                for (k = i + 1; k <= n; k++) {
                    c = substr(text, k, 1)
                    if (c ~ /[eEpP]/ && substr(text, k + 1, 1) ~ /[-+]/)
                        k++
                    else if (c == "\047" && substr(text, k + 1, 1) ~ /[A-Za-z0-9_]/)
                        k++
                    else if (c !~ /[A-Za-z0-9_.]/)
                        break
                }
                current = current substr(text, i, k - i)
                i = k
            } else {
                current = current c
                i++
            }
        }
        if (!comment && !raw) {
            directive(current)
            current = ""
        }
    }
    function physical(text) {
        if (match(text, /\\[ \t\f\v]*$/)) {
            joined = joined substr(text, 1, RSTART - 1)
            return
        }
        logical(joined text)
        joined = ""
    }
    function finish() {
        if (joined != "")
            logical(joined)
        if (current != "" && !comment && !raw)
            directive(current)
        joined = current = ""
        comment = raw = 0
    }
    BEGIN { includeHead = "^[ \t\f\v]*(#|%:)[ \t\f\v]*include[ \t\f\v]*$" }
    FNR == 1 {
        finish()
        file = FILENAME
        here = folder(file)
        sub(/^\357\273\277/, "")
    }
    {
        sub(/\r$/, "")
        count = split($0, piece, "\r")
        if (count == 0)
            physical("")
        for (p = 1; p <= count; p++)
            physical(piece[p])
    }
    END { finish() }
' "$@"
}
scan() {
    local lexed probed path prefix link part line i
    local -a parts field
    local -A tried
    lexed="$(lex "$@")"
    # Each path to try (the even fields from the fourth on of an include's
    # line), if it is a file, with the first symbolic link on its way, if
    # any. A field may be empty: the tabs become a separator that the shell
    # does not run together.
    while IFS= read -r line; do
        [[ "$line" == include$'\t'* ]] || continue
        IFS=$'\x1f' read -r -a field <<<"${line//$'\t'/$'\x1f'}"
        for ((i = 3; i < ${#field[@]}; i += 2)); do
            tried["${field[i]}"]=1
        done
    done <<<"$lexed"
    probed=""
    for path in "${!tried[@]}"; do
        [ -f "$path" ] || continue
        link=""
        prefix=""
        IFS=/ read -r -a parts <<<"$path"
        for part in "${parts[@]}"; do
            prefix="${prefix:+$prefix/}$part"
            if [ -L "$prefix" ]; then
                link="$prefix"
                break
            fi
        done
        probed+="$path"$'\t'"$link"$'\n'
    done
    PROBED="${probed%$'\n'}" exec awk -F'\t' -v layers="$LAYERS" '
    function ours(path,    top) { top = path; sub(/\/.*/, "", top); return path ~ /\// && (top in layerTop) }
    BEGIN {
        n = split(layers, line, "\n")
        for (i = 1; i <= n; i++)
            if (split(line[i], field, " ") >= 1) {
                top = field[1]
                sub(/\/.*/, "", top)
                layerTop[top] = 1
            }
        n = split(ENVIRON["PROBED"], line, "\n")
        for (i = 1; i <= n; i++)
            if (split(line[i], field, "\t") >= 1) {
                exists[field[1]] = 1
                link[field[1]] = field[2]
            }
    }
    $1 != "include" { print; next }
    {
        target = ""
        for (i = 4; i < NF; i += 2) {
            if ($(i + 1) == "") {
                print "refuse\t" $2 "\tincludes " $3 ", which is looked up outside the tree"
                next
            }
            if ($i in exists) {
                if (link[$i] != "") {
                    print "refuse\t" $2 "\tincludes " $(i + 1) " through the symbolic link " link[$i]
                    next
                }
                target = $(i + 1)
                break
            }
        }
        # A header of ours not written yet (the build generates some).
        for (i = NF; target == "" && i > 4; i -= 2)
            if (ours($i))
                target = $i
        if (target != "")
            print "edge\t" $2 "\t" target "\t" $3
    }
' <<<"$lexed"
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
# The edges as "file<TAB>resolved path<TAB>as written", the includes the
# check cannot follow as "file: why", and SQLite's headers outside the
# folders allowed them as "file: includes header".
edges=""
refused=""
sqlite=""
while IFS= read -r line; do
    rest="${line#*$'\t'}"
    case "$line" in
        edge$'\t'*) edges+="$rest"$'\n' ;;
        refuse$'\t'*) refused+="${rest%%$'\t'*}: ${rest#*$'\t'}"$'\n' ;;
        sqlite$'\t'*)
            allowed=""
            for folder in $SQLITE_FOLDERS; do
                [[ "$rest" == "$folder"/* ]] && allowed=1
            done
            [ -z "$allowed" ] && sqlite+="${rest%%$'\t'*}: includes ${rest#*$'\t'}"$'\n'
            ;;
    esac
done <<<"$includes"
edges="${edges%$'\n'}"
refused="${refused%$'\n'}"
sqlite="${sqlite%$'\n'}"

# An include the check cannot follow could lead into any layer.
if [ -n "$refused" ]; then
    refused="$(sort -u <<<"$refused")"
    echo "$refused" >&2
    fail "includes the check cannot follow: name a file of the tree in \"\" or <>, with no symbolic link on its way"
fi

# Layers: a file includes its own layer and those its layer names, nothing
# else; the deepest folder of the list a file lies in is its layer. A file
# of a layer includes no file that lies in none.
upward="$(awk -F'\t' -v layers="$LAYERS" '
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
' <<<"$edges")"
if [ -n "$upward" ]; then
    echo "$upward" >&2
    fail "a layer includes one it may not: see the list at the head of scripts/check-tree.sh"
fi

# The files of every folder include one another one way only: no cycle,
# counting a source and its header (A.cpp and A.h, A.cc and A.hh) as one
# unit.
cycles="$(awk -F'\t' -v suffixes="$SOURCE_SUFFIXES" '
    BEGIN {
        n = split(suffixes, list, " ")
        for (i = 1; i <= n; i++)
            suffix[list[i]] = 1
    }
    function unit(path) {
        if (match(path, /\.[^.\/]*$/) && (substr(path, RSTART + 1) in suffix))
            path = substr(path, 1, RSTART - 1)
        return path
    }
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
' <<<"$edges")"
if [ -n "$cycles" ]; then
    cycles="$(sort <<<"$cycles")"
    echo "$cycles" >&2
    fail "include cycles: break them with a forward declaration or a narrow interface"
fi

# SQLite's own header and wxSQLite3's belong to the storage layer; the
# others read and write through its statements and transactions.
if [ -n "$sqlite" ]; then
    echo "$sqlite" >&2
    fail "a SQLite header outside storage/: use storage/SQLiteStatement.h and storage/StoreTransaction.h"
fi

exit $status
