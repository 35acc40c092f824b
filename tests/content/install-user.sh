#!/usr/bin/env bash
# A user's own install from a build they may only read: a read-only copy of
# the build's install scripts and of every build file they install, installed
# by an unprivileged user (nobody, when the tests run as root) into
# ~/.local. The install succeeds, leaves the copy as it was, gives a desktop
# entry that the desktop accepts and finds with ~/.local/bin off PATH, and
# leaves a list of what it installed by which the user removes it all.
# install-user.sh <build folder> <cmake>
set -uo pipefail
BUILD="$1" CMAKE="$2"

for tool in desktop-file-validate gio sha256sum perl; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

T="$(mktemp -d)"
cleanup() {
    chmod -R u+w "$T" 2>/dev/null
    rm -rf "$T"
}
trap cleanup EXIT
chmod 0755 "$T"

failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# The copy: every install script, and every file of the build they name.
COPY="$T/build"
mkdir "$COPY"
(cd "$BUILD" && find . -name cmake_install.cmake -print0 | xargs -0 cp --parents -t "$COPY") || exit 1
while IFS= read -r file; do
    (cd "$BUILD" && cp -a --parents "${file#"$BUILD"/}" "$COPY") || exit 1
done < <(grep -rhoE "\"$BUILD/[^\"\$]+\"" --include=cmake_install.cmake "$COPY" | tr -d '"' | sort -u |
         while IFS= read -r f; do [ -e "$f" ] || [ -L "$f" ] && echo "$f"; done)
# The scripts name the build by its absolute path: the copy names itself.
find "$COPY" -name cmake_install.cmake -print0 |
    FROM="$BUILD" TO="$COPY" xargs -0 perl -pi -e 's/\Q$ENV{FROM}\E(?=[\/"])/$ENV{TO}/g'
if grep -rqF "$BUILD/" --include=cmake_install.cmake "$COPY"; then
    echo "FAILED: the copy's install scripts still name $BUILD"
    exit 1
fi
chmod -R a-w "$COPY"
listing() { (cd "$COPY" && find . -printf '%y %m %s %T@ %p -> %l\n' | sort && find . -type f -print0 | sort -z |
             xargs -0 sha256sum); }
listing >"$T/before"

# The user: this one, or nobody when this is root (who could write anyway).
HOME_DIR="$T/home"
mkdir -p "$HOME_DIR"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody: "$HOME_DIR"
    as_user=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups --)
fi
run_as_user() {
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$HOME_DIR" LC_ALL=C.UTF-8 "${as_user[@]}" "$@"
}
run_as_user "$CMAKE" --install "$COPY" --prefix "$HOME_DIR/.local" >"$T/install.log" 2>&1
status=$?
check "cmake --install from the read-only copy succeeds as $(run_as_user id -un)" [ "$status" -eq 0 ]
[ "$status" -eq 0 ] || cat "$T/install.log"
listing >"$T/after"
check "the copy of the build is left as it was" cmp -s "$T/before" "$T/after"
cmp -s "$T/before" "$T/after" || diff "$T/before" "$T/after" | head -20

PREFIX="$HOME_DIR/.local"
ENTRY="$PREFIX/share/applications/orvex-uvr.desktop"
check "desktop-file-validate passes the installed entry" desktop-file-validate "$ENTRY"
exec_line="$(grep '^Exec=' "$ENTRY")"
check "its Exec names the installed command absolutely ($exec_line)" [ "$exec_line" = "Exec=$PREFIX/bin/orvex-uvr %f" ]
check "and that command runs the program" [ -x "$PREFIX/bin/orvex-uvr" ]
# GIO drops an entry whose command is not found; ~/.local/bin is not on
# this PATH, as on many desktops.
handler="$(run_as_user gio mime application/x-orvex-model 2>&1)"
check "the desktop opens a model with the installed entry" grep -q "Default application.*: orvex-uvr.desktop" \
    <<<"$handler"
grep -q "Default application.*: orvex-uvr.desktop" <<<"$handler" || echo "$handler"

# The list of installed files lies below the prefix, as the build could not
# take it; removing what it lists leaves only the desktop's caches.
MANIFEST="$PREFIX/share/orvex-uvr/install_manifest.txt"
check "the installed files are listed below the prefix" [ -s "$MANIFEST" ]
if [ -s "$MANIFEST" ]; then
    run_as_user xargs -d '\n' rm -f <"$MANIFEST"
    left="$(cd "$PREFIX" && find . ! -type d ! -path './share/mime/*' ! -name mimeinfo.cache ! -name icon-theme.cache)"
    check "removing the listed files leaves none of the program's" [ -z "$left" ]
    [ -z "$left" ] || echo "$left"
fi

if [ "$failures" -ne 0 ]; then
    echo "user install: $failures check(s) failed"
    exit 1
fi
echo "user install: all checks passed"
