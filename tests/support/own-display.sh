#!/usr/bin/env bash
# Runs a command on an X server of its own, so that GUI tests can run side by
# side: each test gets a display nobody else draws on or sends keys to.
#   own-display.sh [-s "server arguments"] command [arguments...]
# The server picks a free display number itself (-displayfd), which is free of
# the race that xvfb-run -a has when several start at once; a cookie of its
# own keeps other local clients off the display. Exits with the command's
# status. The command's temporary folder lies inside the script's own.
#
# CTest ends a test past its time limit with SIGKILL to it and to every
# process below it, which no trap sees. The server and the folder holding its
# cookie are therefore looked after by a keeper outside this script's tree of
# processes: it starts the server and waits on a pipe that only this script
# holds open, so that however the script ends, the keeper stops the server
# (which then removes its own socket and lock) and removes the folder.
set -u
# No key repeat: a simulated key is pressed and released by two requests,
# and a loaded machine can hold the test between them past the repeat delay;
# the server would then type the key again ("Ferrry House"). A user's key is
# up long before that.
server_args=(-r)
if [ "${1:-}" = "-s" ]; then
  read -r -a given <<<"$2"
  server_args+=("${given[@]}")
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: own-display.sh [-s \"server arguments\"] command [arguments...]" >&2; exit 2; }

dir=$(mktemp -d)
export XAUTHORITY="$dir/Xauthority"
: >"$XAUTHORITY"
cookie=$(mcookie)
# The server takes every cookie in its file whatever display it names, and the
# number is known only once it runs: the cookie goes in under a name of its
# own first, so that strangers are refused from the first connection on.
xauth -q -f "$XAUTHORITY" add "own-display/unix:0" . "$cookie"

# shellcheck disable=SC2016
exec {keep}> >({ setsid bash -c '
  dir=$1
  shift
  Xvfb -displayfd 3 -auth "$dir/Xauthority" -nolisten tcp "$@" 3>"$dir/display" 2>"$dir/server.log" </dev/null &
  server=$!
  echo "$server" >"$dir/server.pid"
  # Until the script that started us ends, however it ends.
  cat >/dev/null
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
' own-display-keeper "$dir" "${server_args[@]}" 0<&9 9<&- & } 9<&0)
finish() {
  # Closing the pipe tells the keeper; once it has removed the folder,
  # nothing is left behind.
  exec {keep}>&-
  for _ in $(seq 200); do
    [ -e "$dir" ] || break
    sleep 0.05
  done
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

display=""
# A busy machine may take a while to start the server; it writes the number
# when it accepts connections, or ends.
for _ in $(seq 1200); do
  display=$(head -n 1 "$dir/display" 2>/dev/null)
  [ -n "$display" ] && break
  server=$(cat "$dir/server.pid" 2>/dev/null)
  if [ -n "$server" ] && ! kill -0 "$server" 2>/dev/null; then
    echo "own-display: the X server ended before it was ready:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ -z "$display" ]; then
  echo "own-display: the X server was not ready within 60 s" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
export DISPLAY=":$display"
# What the command leaves in the temporary folder goes with the folder too.
mkdir "$dir/tmp"
export TMPDIR="$dir/tmp"
"$@" {keep}>&-
