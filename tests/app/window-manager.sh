#!/usr/bin/env bash
# The built program started on a model under a window manager, as on a
# desktop, and its help opened: a window manager changes how the toolkit
# first shows a window, and neither the main window nor the help may make
# GTK complain on standard error. The main window still comes up maximized.
# window-manager.sh <Orvex> <sample model> <screenshot folder>
set -uo pipefail
ORVEX="$1" SAMPLE="$2" SHOTS="$3"

for tool in openbox xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

T="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$T"
}
trap cleanup EXIT
mkdir -p "$T/home" "$T/config" "$T/xdg" "$T/tmp"
mkdir -m 0700 "$T/runtime"
export HOME="$T/home" XDG_CONFIG_HOME="$T/config" XDG_CONFIG_DIRS="$T/xdg" XDG_RUNTIME_DIR="$T/runtime" TMPDIR="$T/tmp" XDG_STATE_HOME="$T/state"

failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
WAIT=60
wait_for() { local i; for ((i = 0; i < WAIT * 10; i++)); do eval "$1" && return 0; sleep 0.1; done; return 1; }
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

openbox --sm-disable --startup "touch $T/wm-up" >"$T/wm.log" 2>&1 &
pids+=($!)
check "the window manager starts" wait_for '[ -e "$T/wm-up" ]'

cp "$SAMPLE" "$T/House Purchase.orvex"
"$ORVEX" "$T/House Purchase.orvex" >"$T/out.log" 2>"$T/err.log" &
pids+=($!)
check "the main window shows" wait_for 'shown "^Orvex UVR$"'
# The splash shows over it and goes by itself.
wait_for '! shown "^About Orvex$"'
window="$(xdotool search --onlyvisible --name '^Orvex UVR$' | head -1)"
screen_width="$(xdotool getdisplaygeometry | cut -d' ' -f1)"
width() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p'; }
check "maximized to the screen's width" wait_for '[ "$(width)" -eq "$screen_width" ]'

# F1 again every two seconds until the help shows, within the same bound: a
# key sent while a late splash takes the focus goes to the splash.
help_opens() {
    local i j
    for ((i = 0; i < WAIT; i += 2)); do
        xdotool windowactivate --sync "$window" key F1 2>/dev/null
        for ((j = 0; j < 20; j++)); do
            shown ": Orvex UVR Help$" && return 0
            sleep 0.1
        done
    done
    return 1
}
check "F1 shows the help" help_opens
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$SHOTS/$1" 2>/dev/null; }
shot window_manager_help.png

check "no Gtk-CRITICAL or Gtk-WARNING on standard error" bash -c "! grep -A2 -E 'Gtk-(CRITICAL|WARNING)' '$T/err.log'"

if [ "$failures" -ne 0 ]; then
    echo "window manager: $failures check(s) failed; the program said:"
    cat "$T/out.log" "$T/err.log"
    exit 1
fi
echo "window manager: all checks passed"
