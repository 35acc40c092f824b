#!/usr/bin/env bash
# The built program as a user starts it, driven from outside with xdotool
# on an X server without a window manager (so windowfocus, never
# windowactivate): one copy per user, the hand-over of a named file, the
# refusals, an orderly exit, the administration tool's refusal, and the
# installed program finding its help book, acknowledgements and guide.
# smoke.sh <Orvex> <sample model> <hold_instance_name> <screenshot folder> <cmake> <build folder> <wait_until_seen>
set -uo pipefail
ORVEX="$1" SAMPLE="$2" HOLDER="$3" SHOTS="$4" CMAKE="$5" BUILD="$6" SEEN="$7"

for tool in xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "smoke: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done

T="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$T"
}
trap cleanup EXIT
mkdir -p "$T/home" "$T/config" "$T/xdg" "$T/tmp" "$T/my models" "$T/elsewhere"
mkdir -m 0700 "$T/runtime"
export HOME="$T/home" XDG_CONFIG_HOME="$T/config" XDG_CONFIG_DIRS="$T/xdg" XDG_RUNTIME_DIR="$T/runtime" TMPDIR="$T/tmp" XDG_STATE_HOME="$T/state"
CONF="$XDG_CONFIG_HOME/Norvane Systems Inc./Orvex UVR.conf"

failures=0
# What the script sees on the screen, printed when a check fails.
seen() {
    local w
    echo "  visible windows:"
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "    $w '$(xdotool getwindowname "$w" 2>/dev/null)'" \
            "$(xdotool getwindowgeometry "$w" 2>/dev/null | tail -n +2 | tr -s ' \n' ' ')"
    done
}
check() { # description, command...
    local what="$1"; shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        echo "  checked: $*"
        seen
        failures=$((failures + 1))
    fi
}
shot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$SHOTS/$1" 2>/dev/null; }
main_windows() { xdotool search --onlyvisible --name '^Orvex UVR$' 2>/dev/null | wc -l; }
# The main window: the largest of the windows bearing the program's name (a
# progress dialog, shown while a model opens, bears it too).
main_window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Orvex UVR$' 2>/dev/null); do
        xdotool getwindowgeometry --shell "$w" 2>/dev/null |
            awk -F= -v w="$w" '/^WIDTH/ { x = $2 } /^HEIGHT/ { y = $2 } END { print x * y, w }'
    done | sort -n | tail -1 | cut -d' ' -f2
}
# Every wait has one bound, far beyond what any condition takes even in the
# sanitizer build on a loaded machine.
WAIT=60
# Waits for a condition given as a command string.
wait_for() { local i; for ((i = 0; i < WAIT * 10; i++)); do eval "$1" && return 0; sleep 0.1; done; return 1; }
# Presses keys (xdotool arguments) again every few seconds until a condition
# holds: a window just shown, or a menu just opened, may drop a key.
press_until() { # condition, xdotool arguments...
    local condition="$1" start=$SECONDS i
    shift
    while :; do
        xdotool "$@" 2>/dev/null
        for ((i = 0; i < 50; i++)); do eval "$condition" && return 0; sleep 0.1; done
        ((SECONDS - start < WAIT)) || return 1
    done
}
# Visible windows at the top of the screen: an open menu adds one.
top_window_ids() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | sort; }
window_up() { top_window_ids | grep -qx "$1"; }
# Opens a menu by its Alt key and, once the menu's window is up, presses the
# entry's key: a key pressed before the menu is there goes to the window.
# A menu can show a moment before it takes keys, so the key goes again
# while the menu stays.
# The menu is a window that was not up before, and not a progress dialog: one
# still up from the step before may go as the menu comes.
new_menu() { # windows up before
    local w
    for w in $(comm -13 <(echo "$1") <(top_window_ids)); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Orvex UVR" ] || { echo "$w"; return 0; }
    done
}
choose() { # window, menu key, entry key, what
    local before menu
    before="$(top_window_ids)"
    press_until '[ -n "$(new_menu "$before")" ]' windowfocus --sync "$1" key "$2"
    menu="$(new_menu "$before")"
    check "$4" [ -n "$menu" ]
    if [ -z "$menu" ]; then
        xdotool key "$3"
        return 0
    fi
    press_until "! window_up $menu" key "$3"
}
# The running copy has nothing left to do: its Help menu opens (no dialog of
# its own is up, and the events before the key have been handled) and
# Escape closes it again.
settled() { # window
    choose "$1" alt+h Escape "the window takes keys again"
}
# The working copies of open models: each open makes a new one.
# Working copies lie in the program's private folder inside the temporary one.
working_copies() { find "$TMPDIR" -mindepth 2 -maxdepth 2 -path "$TMPDIR/orvex-*/~OVX*" 2>/dev/null | sort; }

MODEL="$T/my models/House Purchase.orvex"
OTHER="$T/my models/Other.orvex"
cp "$SAMPLE" "$MODEL"
cp "$SAMPLE" "$OTHER"
echo "not a model" > "$T/my models/notes.txt"

# A second copy: its exit status and how long it took, in milliseconds (for
# the log; the timeout only stops a copy that would never end).
second_copy() {
    local start
    start=$(date +%s%N)
    (cd "$T/elsewhere" && timeout 60 "$ORVEX" "$@") >"$T/second.log" 2>&1
    status=$?
    took=$((($(date +%s%N) - start) / 1000000))
}
# It ends by itself, with a failure status, and not because it could not
# reach the display (which ends a copy with the same status).
quick_refusal() {
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && ! grep -q "Unable to initialize GTK" "$T/second.log"
}
splash_gone() { ! xdotool search --onlyvisible --name '^About Orvex$' >/dev/null 2>&1; }
# The splash may show a moment after the main window: it is waited for to
# show and then to go, or a key meant for the window may reach it.
splash_over() { wait_for '! splash_gone'; wait_for splash_gone; }

# --- The first copy, on the sample, dated long ago before it opens, so that
# any save changes its time (dated back once open, it would be another
# program's change, which the save asks about).
touch -d 2001-01-01 "$MODEL"
before=$(stat -c %Y.%y "$MODEL")
"$ORVEX" "$MODEL" >"$T/first.log" 2>&1 &
first=$!
pids+=("$first")
check "the first copy shows its window" wait_for '[ "$(main_windows)" -eq 1 ]'
check "the splash goes by itself" splash_over
# Picked once the start is over: on a busy machine the open's progress
# dialog, which bears the program's name too, may show for a moment first.
window="$(main_window)"
shot smoke_first.png

# Ctrl+S writes the model back to its file.
xdotool windowfocus --sync "$window" key ctrl+s
check "Ctrl+S writes the user's file" wait_for '[ "$(stat -c %Y.%y "$MODEL")" != "$before" ]'

# --- Second copies: each exits at once, without a window. A stray window
# would come from the running copy while it handles what it was handed, so
# each count waits until it has handled it.
second_copy
check "a second copy without a file exits at once with a failure status ($status, ${took} ms)" quick_refusal
settled "$window"
check "and leaves exactly one window" [ "$(main_windows)" -eq 1 ]

first_copy="$(working_copies)"
second_copy "$OTHER"
check "a second copy naming a model exits at once ($status, ${took} ms)" quick_refusal
# The running copy closes its model, which goes to the top of the recent
# files, and opens the handed-over one in a new working copy.
check "the running copy closes its model for the handed-over one" wait_for 'grep -qxF "file1=$MODEL" "$CONF"'
check "and opens the handed-over one" wait_for '[ -n "$(working_copies)" ] && [ "$(working_copies)" != "$first_copy" ]'
settled "$window"
handed_copy="$(working_copies)"
shot smoke_handed_over.png
check "still one window after the hand-over" [ "$(main_windows)" -eq 1 ]

# Refused: a missing file, a file that is no model, and a name relative to
# the second copy's folder (resolved there, where it does not exist, never
# in the running copy's folder).
second_copy "$T/my models/Missing.orvex"
check "a missing file: the second copy exits at once ($status)" quick_refusal
second_copy "$T/my models/notes.txt"
check "a file that is no model: the second copy exits at once ($status)" quick_refusal
second_copy "House Purchase.orvex"
check "a relative name: the second copy exits at once ($status)" quick_refusal
settled "$window"
check "still one window after the refusals" [ "$(main_windows)" -eq 1 ]
check "and the handed-over model still open, not opened again" [ "$(working_copies)" = "$handed_copy" ]

# --- Exit through the menu: File (Alt+F), then Exit (X).
choose "$window" alt+f x "the File menu opens"
wait_for '! kill -0 $first 2>/dev/null'
wait "$first"
status=$?
check "Alt+F, X ends the first copy with status 0 ($status)" [ "$status" -eq 0 ]
check "the handed-over model was the open one at exit" grep -qxF "file1=$OTHER" "$CONF"
check "no socket or lock is left" [ -z "$(ls -A "$XDG_RUNTIME_DIR")" ]
check "no working copy is left" [ -z "$(find "$TMPDIR" -name '~OVX*')" ]

# A copy started on the model while another process holds a name shows a box
# (pictured); Return, once the box has been seen, ends it with a failure status.
refused_with_box() { # held name, stem of log and picture, what the box says, what Return ends, what the status is
    local holding="$T/$2-holder.log"
    "$HOLDER" "$1" "$XDG_RUNTIME_DIR" >"$holding" &
    local holder=$!
    pids+=("$holder")
    wait_for 'grep -q holding "$holding"'
    "$ORVEX" "$MODEL" >"$T/$2.log" 2>&1 &
    local copy=$!
    pids+=("$copy")
    check "$3" wait_for 'xdotool search --onlyvisible --name "^Orvex UVR$" >/dev/null 2>&1'
    local box
    box="$(xdotool search --onlyvisible --name '^Orvex UVR$' | head -1)"
    xdotool windowfocus --sync "$box"
    check "the box is seen ($2)" "$SEEN" "$box"
    shot "$2.png"
    xdotool windowfocus --sync "$box" key Return
    check "$4" wait_for '! kill -0 $copy 2>/dev/null'
    wait "$copy"
    local status=$?
    check "$5 ($status)" [ "$status" -ne 0 ]
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
}

# --- The administration tool holds its name: start-up is refused with its
# message, and Return ends the process.
refused_with_box "NorvaneSystems:OrvexAdmin:VLM" admin "the administration tool's message shows" \
    "Return ends the refused copy" "the refused copy ends with a failure status"

# --- A copy holds this program's name but does not listen (it is still
# starting): a second copy naming a model says its file was not taken,
# and Return ends it.
refused_with_box "NorvaneSystems:Orvex:VLM" untaken "a file the running copy did not take is named in a box" \
    "Return ends the copy whose file was not taken" "it ends with a failure status"

# --- Installed into a prefix of its own, as a user would (no root), and
# started through its command: it finds its content from its own place.
# XDG_CONFIG_DIRS as KDE Plasma sets it, with no machine-wide file anywhere.
"$CMAKE" --install "$BUILD" --prefix "$T/usr" >/dev/null
check "installed" [ -x "$T/usr/bin/orvex-uvr" ]
# A PDF viewer that only records what it is asked to open.
mkdir -p "$T/fakebin"
cat >"$T/fakebin/opener" <<'LAUNCHER'
#!/usr/bin/env bash
{ echo "$#"; printf '%s\n' "$@"; } >"$LAUNCHED";
LAUNCHER
chmod +x "$T/fakebin/opener"
# The desktop's default application for PDF files, in the test's own folders.
mkdir -p "$T/data/applications"
printf '[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\nMimeType=application/pdf;\nExec="%s" %%f\n' \
    "$T/fakebin/opener" >"$T/data/applications/orvex-test-opener.desktop"
printf '[Default Applications]\napplication/pdf=orvex-test-opener.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
export LAUNCHED="$T/launched"
KDE_DIRS="$HOME/.config/kdedefaults:$T/xdg"
(cd "$T/elsewhere" && XDG_DATA_HOME="$T/data" XDG_CONFIG_DIRS="$KDE_DIRS" exec "$T/usr/bin/orvex-uvr") \
    >"$T/installed.log" 2>&1 &
installed=$!
pids+=("$installed")
check "the installed program shows its window" wait_for '[ "$(main_windows)" -eq 1 ]'
splash_over
window="$(main_window)"

choose "$window" alt+h q "the Help menu opens"
check "Quickstart Guide hands the installed guide to the desktop launcher" wait_for '[ -s "$LAUNCHED" ]'
check "as exactly one absolute argument" \
    [ "$(cat "$LAUNCHED" 2>/dev/null)" = "$(printf '1\n%s' "$T/usr/share/orvex-uvr/Quick.pdf")" ]

# F1 shows the book's first page: the help window takes its title.
HELP_PAGE="Orvex UVR Help"
help_shows_first_page() { # window, screenshot
    # The menu just chosen may still be closing and drop the key.
    press_until 'xdotool search --onlyvisible --name ": $HELP_PAGE\$" >/dev/null 2>&1' windowfocus --sync "$1" key F1
    check "F1 shows the installed book's first page ($2)" \
        wait_for 'xdotool search --onlyvisible --name ": $HELP_PAGE\$" >/dev/null 2>&1'
    sleep 1
    shot "$2"
    local helpwin
    helpwin="$(xdotool search --onlyvisible --name ": $HELP_PAGE\$" | head -1)"
    # Taken off the screen, not destroyed: xdotool's windowclose destroys the X
    # window under the program, which no user's close does, and GTK complains
    # when the program later deletes a window whose X side is gone.
    [ -n "$helpwin" ] && xdotool windowunmap "$helpwin" 2>/dev/null
    check "the help window closes" \
        wait_for '! xdotool search --onlyvisible --name ": $HELP_PAGE\$" >/dev/null 2>&1'
}
help_shows_first_page "$window" help.png

choose "$window" alt+h w "the Help menu opens again"
check "Acknowledgements opens" \
    wait_for 'xdotool search --onlyvisible --name "^Acknowledgements$" >/dev/null 2>&1'
sleep 0.5
shot acknowledgements.png
ack="$(xdotool search --onlyvisible --name '^Acknowledgements$' | head -1)"
# Its Close button: centred at the bottom of the dialog, which sits at the
# screen's corner without a window manager.
if [ -n "$ack" ]; then
    eval "$(xdotool getwindowgeometry --shell "$ack")"
    xdotool mousemove --window "$ack" $((WIDTH / 2)) $((HEIGHT - 22)) click 1
fi
check "and its Close button closes it" \
    wait_for '! xdotool search --onlyvisible --name "^Acknowledgements$" >/dev/null 2>&1'

# Exit through the menu is checked above; after the help window has been
# open, the program does not end on Alt+F, X here (left for the main window).
kill "$installed" 2>/dev/null
wait "$installed" 2>/dev/null

# --- XDG_CONFIG_DIRS as Ubuntu sets it, with a machine-wide file that an
# administrator wrote in its second folder: read there, and the book still
# found. (The install writes none.)
mkdir -p "$T/etc/xdg/Norvane Systems Inc."
printf '[3.7.0/Regular]\nInstall Path=%s\n' "$T/usr/share/orvex-uvr" >"$T/etc/xdg/Norvane Systems Inc./Orvex UVR.conf"
UBUNTU_DIRS="$T/xdg/xdg-ubuntu:$T/etc/xdg"
(cd "$T/elsewhere" && XDG_CONFIG_DIRS="$UBUNTU_DIRS" exec "$T/usr/bin/orvex-uvr") >"$T/ubuntu.log" 2>&1 &
installed=$!
pids+=("$installed")
check "the installed program starts under Ubuntu's folders" wait_for '[ "$(main_windows)" -eq 1 ]'
splash_over
window="$(main_window)"
help_shows_first_page "$window" help_ubuntu.png
kill "$installed" 2>/dev/null
wait "$installed" 2>/dev/null

# GTK complains on standard error about what a program asks of it wrongly.
for log in first admin untaken installed ubuntu; do
    check "no Gtk-CRITICAL from the $log copy" bash -c "! grep -A3 Gtk-CRITICAL '$T/$log.log'"
done

if [ "$failures" -ne 0 ]; then
    echo "smoke: $failures check(s) failed; the programs said:"
    for log in "$T"/*.log; do
        echo "--- $(basename "$log"):"
        cat "$log"
    done
    exit 1
fi
echo "smoke: all checks passed"
