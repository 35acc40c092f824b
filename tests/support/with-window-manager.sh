#!/usr/bin/env bash
# Runs a command under a window manager on the X display of the environment.
# A window manager hands the focus to each window that appears unless the
# window asks it not to; a bare Xvfb never moves the focus, so only here can
# a test see a window that takes it. Exits 77 (skipped) without openbox.
set -u
if ! command -v openbox >/dev/null; then
  echo "with-window-manager: openbox is not installed, skipped" >&2
  exit 77
fi
home=$(mktemp -d)
ready="$home/ready"
# Its own settings and cache: nothing of the user's is read or left behind.
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  openbox --startup "touch '$ready'" >"$home/openbox.log" 2>&1 &
wm=$!
cleanup() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
for _ in $(seq 600); do
  [ -e "$ready" ] && break
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "with-window-manager: openbox ended before it was ready:" >&2
    cat "$home/openbox.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -e "$ready" ]; then
  echo "with-window-manager: openbox was not ready within 60 s:" >&2
  cat "$home/openbox.log" >&2
  exit 1
fi
# Tests that mean only the window manager's way can tell where they run.
ORVEX_WINDOW_MANAGER=openbox "$@"
