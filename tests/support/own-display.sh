#!/usr/bin/env bash
# Runs a command on an X server of its own, so that GUI tests can run side by
# side: each test gets a display nobody else draws on or sends keys to.
#   own-display.sh [-s "server arguments"] command [arguments...]
# The server picks a free display number itself (-displayfd), which is free of
# the race that xvfb-run -a has when several start at once; a cookie of its
# own keeps other local clients off the display. Exits with the command's
# status.
set -u
server_args=()
if [ "${1:-}" = "-s" ]; then
  read -r -a server_args <<<"$2"
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: own-display.sh [-s \"server arguments\"] command [arguments...]" >&2; exit 2; }

dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

export XAUTHORITY="$dir/Xauthority"
: >"$XAUTHORITY"
cookie=$(mcookie)
# The server takes every cookie in its file whatever display it names, and the
# number is known only once it runs: the cookie goes in under a name of its
# own first, so that strangers are refused from the first connection on.
xauth -q -f "$XAUTHORITY" add "own-display/unix:0" . "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp "${server_args[@]}" 3>"$dir/display" 2>"$dir/server.log" &
server=$!
display=""
# A busy machine may take a while to start the server; it writes the number
# when it accepts connections, or ends.
for _ in $(seq 1200); do
  display=$(head -n 1 "$dir/display" 2>/dev/null)
  [ -n "$display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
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
"$@"
