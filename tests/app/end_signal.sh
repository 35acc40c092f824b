#!/usr/bin/env bash
# The desktop's logout, from outside: SIGTERM (and SIGHUP) end the built
# program with status 0 even under a file chooser, keep the unsaved work in
# its working copy out of the temporary folder, and leave no lock file or
# socket; after a boot has emptied that folder and a week has passed, the
# next start names the kept copy in a notice without opening it, Escape puts
# the notice away, and a second start hands the copy over to be opened; once
# the user deletes the kept copies, the next start removes their side files.
# end_signal.sh <Orvex> <sample model> <screenshot folder>
set -uo pipefail
ORVEX="$1" SAMPLE="$2" SHOTS="$3"

for tool in xdotool xwd xwdtopnm pnmtopng python3; do
    command -v "$tool" >/dev/null || { echo "end_signal: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done

T="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$T"
}
trap cleanup EXIT
mkdir -p "$T/home" "$T/config" "$T/xdg" "$T/tmp" "$T/my models"
mkdir -m 0700 "$T/runtime"
export HOME="$T/home" XDG_CONFIG_HOME="$T/config" XDG_CONFIG_DIRS="$T/xdg" XDG_RUNTIME_DIR="$T/runtime" TMPDIR="$T/tmp" XDG_STATE_HOME="$T/state"
# A fixed, normal window: without a window manager "maximized" stays small.
mkdir -p "$XDG_CONFIG_HOME/Norvane Systems Inc."
printf '%s\n' '[3.7.0/Settings/UI Settings]' maximized=0 left=0 top=0 width=1000 height=700 \
    >"$XDG_CONFIG_HOME/Norvane Systems Inc./Orvex UVR.conf"
MODEL="$T/my models/House Purchase.orvex"
cp "$SAMPLE" "$MODEL"

failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$SHOTS/$1" 2>/dev/null; }
# Waits for a condition given as a command string; $2 seconds is a safety
# deadline, far beyond what the condition takes even in the sanitizer build.
wait_for() { local i; for ((i = 0; i < $2 * 10; i++)); do eval "$1" && return 0; sleep 0.1; done; return 1; }
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# The main window: the largest of the windows bearing the program's name (a
# progress dialog, shown while a model opens, bears it too).
main_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Orvex UVR$' 2>/dev/null); do
        xdotool getwindowgeometry --shell "$w" 2>/dev/null |
            awk -F= -v w="$w" '/^WIDTH/ { x = $2 } /^HEIGHT/ { y = $2 } END { print x * y, w }'
    done | sort -n | tail -1 | cut -d' ' -f2
}
splash_gone() { ! visible '^About Orvex$'; }
# Starts the program on its arguments and waits until its window takes keys.
start() {
    "$ORVEX" "$@" >>"$T/orvex.log" 2>&1 &
    orvex=$!
    pids+=("$orvex")
    check "the program shows its window" wait_for 'visible "^Orvex UVR$"' 60
    wait_for '! splash_gone' 10
    check "the splash goes by itself" wait_for splash_gone 60
    window="$(main_window)"
}
# Sends the signal and waits for the program's end; its status is in $status.
end_with() {
    kill -"$1" "$orvex"
    wait_for '! kill -0 $orvex 2>/dev/null' 60
    wait "$orvex"
    status=$?
}
# Working copies lie in the program's private folder inside the temporary one.
working_copies() { find "$T/tmp" -mindepth 2 -maxdepth 2 -path "$T/tmp/orvex-*/~OVX*" -type f | sort; }
kept_copies() { find "$T/state/orvex-uvr" -maxdepth 1 -name '~OVX*.orvex' -type f 2>/dev/null | sort; }
alternatives() { python3 -c 'import sys, sqlite3; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from Alternative").fetchone()[0])' "$1"; }
# The lock files bear the single-instance names; the socket is the one socket.
ours() { find "$T/runtime" -maxdepth 1 \( -type s -o -name '*Orvex*' \); }
no_lock_or_socket() { [ -z "$(ours)" ]; }

before="$(alternatives "$MODEL")"

# --- A new alternative (F4), not saved, and the logout under the Open chooser.
start "$MODEL"
check "the running copy has its lock file and socket" [ "$(ours | wc -l)" -ge 2 ]
xdotool windowfocus --sync "$window" key F4
xdotool windowfocus --sync "$window" key Escape
xdotool windowfocus --sync "$window" key ctrl+o
check "the Open Model chooser shows" wait_for 'visible "^Open Model$"' 60
shot end_signal_chooser.png
end_with TERM
check "SIGTERM under the chooser ends with status 0 ($status)" [ "$status" -eq 0 ]
check "no lock file or socket is left" no_lock_or_socket
check "the user's file is untouched" cmp -s "$SAMPLE" "$MODEL"
copy="$(kept_copies)"
check "one working copy is kept" [ "$(kept_copies | wc -l)" -eq 1 ]
check "nothing is left in the temporary folder" [ -z "$(ls -A "$T/tmp")" ]
check "it holds the new alternative" [ "$(alternatives "$copy")" -eq $((before + 1)) ]
side="$(dirname "$copy")/.$(basename "$copy").model"
check "its side file names the model" grep -qxF "$MODEL" "$side"

# --- A boot empties the temporary folder; a week and a day go by.
find "$T/tmp" -mindepth 1 -delete
touch -d '8 days ago' "$copy"
stamp="$(stat -c %Y "$copy")"

# --- The next start names it in a notice and opens a new model, not the copy.
start
check "a notice names the kept copy" wait_for 'visible "^WinToast$"' 60
# It slides in: the picture waits until its height holds still.
notice_height() { xdotool search --onlyvisible --name '^WinToast$' getwindowgeometry --shell 2>/dev/null | grep HEIGHT; }
last="" still=0
wait_for 'h="$(notice_height)"; if [ "$h" = "$last" ]; then still=$((still + 1)); else still=0; last="$h"; fi; [ $still -ge 3 ]' 30
# The notice by itself: on a root picture this server leaves it black.
notice="$(xdotool search --onlyvisible --name '^WinToast$' 2>/dev/null | head -1)"
xwd -id "$notice" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$SHOTS/end_signal_notice.png" 2>/dev/null
check "the kept copy is still there, untouched" [ -f "$copy" ] && [ "$(stat -c %Y "$copy")" = "$stamp" ]
# The notice has the keyboard: Escape puts it away.
xdotool key Escape
check "Escape closes the notice" wait_for '! visible "^WinToast$"' 30
# A second start from the desktop hands the kept copy over and ends; the
# running copy opens it.
DESKTOP_STARTUP_ID=orvex-second_TIME0 "$ORVEX" "$copy" >>"$T/orvex.log" 2>&1
check "the second start ends with a failure status" [ $? -ne 0 ]
opened() { local s; for s in "$T"/tmp/orvex-*/.~OVX*.model; do grep -qxF "$copy" "$s" 2>/dev/null && return 0; done; return 1; }
check "the running copy opens the handed-over kept copy" wait_for opened 60
shot end_signal_kept_opened.png
# Nothing unsaved in the open model: nothing more is kept.
end_with HUP
check "SIGHUP ends with status 0 ($status)" [ "$status" -eq 0 ]
check "no unchanged copy is kept" [ "$(kept_copies)" = "$copy" ]
check "no lock file or socket is left after SIGHUP" no_lock_or_socket

# --- Unsaved work again, and the logout while the tree's context menu is up:
# the menu runs a loop of its own under the window.
start "$MODEL"
# The first copy's notice comes up again; it is no menu.
wait_for 'visible "^WinToast$"' 60
xdotool windowfocus --sync "$window" key F4
xdotool windowfocus --sync "$window" key Escape
top_windows() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | wc -l; }
windows_before="$(top_windows)"
# "Alternatives", the second row of the tree, in the fixed window.
xdotool mousemove --sync 100 133 click 3
check "the tree's context menu shows" wait_for '[ "$(top_windows)" -gt "$windows_before" ]' 30
end_with TERM
check "SIGTERM under a context menu ends with status 0 ($status)" [ "$status" -eq 0 ]
check "no lock file or socket is left after it" no_lock_or_socket
check "a second working copy is kept" [ "$(kept_copies | wc -l)" -eq 2 ]

# --- The user deletes the kept copies, as the notice asks; the next start
# removes their hidden side files and has nothing to name.
side_files() { find "$T/state/orvex-uvr" -maxdepth 1 -name '.~OVX*.model' 2>/dev/null; }
check "each kept copy has its side file" [ "$(side_files | wc -l)" -eq 2 ]
kept_copies | while read -r kept; do rm -f "$kept"; done
start
check "the side files of the deleted copies are removed" wait_for '[ -z "$(side_files)" ]' 30
no_notice() { ! visible "^WinToast$"; }
check "no notice names a kept copy" no_notice
end_with TERM
check "SIGTERM on a new model without changes ends with status 0 ($status)" [ "$status" -eq 0 ]
check "nothing is kept for it" [ -z "$(kept_copies)" ]

if [ "$failures" -ne 0 ]; then
    echo "--- the program's output"
    cat "$T/orvex.log"
    exit 1
fi
