#!/usr/bin/env bash
# tests/support/own-display.sh under CTest's time limit: CTest ends a test
# past its limit with SIGKILL to the test and everything it started, which
# no trap sees. Neither that nor a normal end may leave the X server, its
# cookie, its folder or what the test made in the temporary folder behind.
# own-display-test.sh <tests/support/own-display.sh>
set -uo pipefail
OWN_DISPLAY="$(realpath "$1")"

T="$(mktemp -d)"
trap 'pkill -KILL -f "$T/" 2>/dev/null; rm -rf "$T"' EXIT
mkdir -p "$T/tmp" "$T/project"
failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# Whether the condition holds within 20 s.
soon() {
    for _ in $(seq 400); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
nothing_left() { [ -z "$(ls -A "$T/tmp")" ] && ! pgrep -f "$T/tmp/" >/dev/null; }

# The command asks the server for its screen, so it runs only once the
# server is up; its status is the script's.
TMPDIR="$T/tmp" bash "$OWN_DISPLAY" -s "-screen 0 640x480x24" bash -c 'xdpyinfo >/dev/null && mktemp -d >/dev/null && exit 7'
check "the command's status is kept" [ $? -eq 7 ]
check "a normal end leaves nothing behind" nothing_left

cat >"$T/project/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(own_display_limit NONE)
enable_testing()
add_test(NAME limit COMMAND bash "$OWN_DISPLAY" -s "-screen 0 640x480x24"
                            bash -c "xdpyinfo >/dev/null && mktemp -d && touch '$T/up' && exec sleep 600")
set_tests_properties(limit PROPERTIES TIMEOUT 30 ENVIRONMENT TMPDIR=$T/tmp)
END
cmake -S "$T/project" -B "$T/project/build" >/dev/null || exit 1
ctest --test-dir "$T/project/build" >"$T/ctest.out" 2>&1
check "the test ran past its limit" grep -q "Timeout" "$T/ctest.out"
check "with its server up" [ -e "$T/up" ]
check "and ended by the limit, it leaves nothing behind" soon nothing_left
ls -A "$T/tmp"; [ $failures -eq 0 ] || cat "$T/project/build/Testing/Temporary/LastTest.log"

exit $((failures > 0))
