#!/usr/bin/env bash
# The files installed for the desktop, checked by the desktop's own tools,
# and the file types as a desktop names them once the MIME database knows
# them (a temporary database, never the machine's).
# desktop-files.sh <content source folder> <a model file> <folder with an export file>
set -uo pipefail
SRC="$1" MODEL="$2" XMLDIR="$3"

failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
quiet() { # passes when the command succeeds and says nothing
    local out
    out="$("$@" 2>&1)" || { echo "$out"; return 1; }
    [ -z "$out" ] || { echo "$out"; return 1; }
}
for tool in desktop-file-validate xmllint appstreamcli groff update-mime-database xdg-mime gio; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

check "desktop-file-validate passes the desktop entry" quiet desktop-file-validate "$SRC/orvex-uvr.desktop"
check "xmllint reads the MIME package" quiet xmllint --noout "$SRC/orvex-uvr.xml"
check "appstreamcli validates the metainfo" \
    appstreamcli validate --no-net --no-color "$SRC/com.norvane.OrvexUVR.metainfo.xml"
check "groff typesets the manual page without a warning" quiet groff -man -ww -z "$SRC/orvex-uvr.1"
# groff takes a page without a date; man's other readers do not.
check "the manual page carries its date" grep -Eq '^\.TH [^ ]+ [0-9]+ "[0-9]{4}-[0-9]{2}-[0-9]{2}" ' "$SRC/orvex-uvr.1"
check "xmllint reads the icon" quiet xmllint --noout "$SRC/orvex-uvr.svg"
# A software centre offers the program for the types its metainfo names; the
# desktop starts it for those of its entry: the same, and only the model,
# which is all the program opens from its command line (an export is imported
# from inside a model).
desktop_types() { sed -n 's/^MimeType=//p' "$SRC/orvex-uvr.desktop" | tr ';' '\n' | sed '/^$/d' | sort; }
metainfo_types() {
    xmllint --xpath '//provides/mediatype' "$SRC/com.norvane.OrvexUVR.metainfo.xml" |
        sed 's/<\/mediatype>/\n/g; s/<mediatype>//g' | sed 's/^[[:space:]]*//; /^$/d' | sort
}
same_types() {
    [ "$(desktop_types)" = "$(metainfo_types)" ] && [ "$(desktop_types)" = application/x-orvex-model ] ||
        { echo "  desktop entry: $(desktop_types | tr '\n' ' ')metainfo: $(metainfo_types | tr '\n' ' ')"; return 1; }
}
check "the metainfo provides the types the desktop entry takes, the model alone" same_types

# A database of our package alone, searched before the machine's (which
# knows SQLite and XML).
mkdir -p "$T/data/mime/packages" "$T/home" "$T/files"
cp "$SRC/orvex-uvr.xml" "$T/data/mime/packages/"
export XDG_DATA_HOME="$T/home" XDG_DATA_DIRS="$T/data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
check "update-mime-database accepts the package" quiet update-mime-database "$T/data/mime"
# xdg-mime asks gio on GNOME; without a desktop it would ask file(1), which
# knows no shared-mime-info types.
export XDG_CURRENT_DESKTOP=GNOME
cp "$MODEL" "$T/files/House Purchase.orvex"
cp "$MODEL" "$T/files/plain.sqlite3"
cp "$XMLDIR/export_golden.orvexexp" "$T/files/export.orvexexp"
cp "$XMLDIR/export_golden.orvexexp" "$T/files/export-without-extension"
type_of() { xdg-mime query filetype "$T/files/$1" 2>/dev/null; }
expect_type() { # file, type
    local got
    got="$(type_of "$1")"
    [ "$got" = "$2" ] || { echo "  $1 is '$got'"; return 1; }
}
check "a model file is an Orvex model, not an SQLite database" \
    expect_type "House Purchase.orvex" application/x-orvex-model
check "another SQLite file stays an SQLite database" expect_type plain.sqlite3 application/vnd.sqlite3
check "an export file is an Orvex export" expect_type export.orvexexp application/x-orvex-export
check "an export file without its extension is known by its content" \
    expect_type export-without-extension application/x-orvex-export

if [ "$failures" -ne 0 ]; then
    echo "desktop files: $failures check(s) failed"
    exit 1
fi
echo "desktop files: all checks passed"
