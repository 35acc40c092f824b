#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs:
#   install-deps.sh run    to build and run Orvex (scripts/run.sh)
#   install-deps.sh test   that, and what the tests need (scripts/test.sh)
# Safe to run repeatedly: apt is skipped when every package is already there.
# The tests start database servers of their own; the servers' packages would
# start theirs as services and enable them at boot, so a server this script
# installs is kept from starting and left disabled.
set -euo pipefail

RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libwxgtk3.2-dev libx11-dev libwxsqlite3-3.2-dev libsqlite3-dev libxml2-dev libpango1.0-dev
  unixodbc unixodbc-dev odbcinst
  groff librsvg2-bin
)
TEST_PACKAGES=(
  clang libclang-rt-14-dev clang-format lld
  libgtest-dev libgmock-dev sqlite3 locales
  xvfb xauth xdotool x11-apps netpbm openbox valgrind
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin appstream libxml2-utils gtk-update-icon-cache
  postgresql odbc-postgresql mariadb-server odbc-mariadb
)

case "${1:-}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The services of the servers new to this machine (one already there is the
# machine owner's, and left as it is).
services=()
for p in "${missing[@]}"; do
  case "$p" in
    postgresql) services+=(postgresql) ;;
    mariadb-server) services+=(mariadb) ;;
  esac
done

# invoke-rc.d and deb-systemd-invoke start nothing while policy-rc.d says
# 101; a policy the machine already has is its owner's and stays.
POLICY="${ORVEX_POLICY_RC_D:-/usr/sbin/policy-rc.d}"
own_policy=false
if [ ${#services[@]} -gt 0 ] && [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\n# scripts/install-deps.sh: no service starts while it installs.\nexit 101\n' |
    $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 0755 "$POLICY"
  own_policy=true
fi
remove_policy() { if $own_policy; then $SUDO rm -f "$POLICY"; fi; }
trap remove_policy EXIT

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

# The packages enable their services at boot whatever the policy: disabled
# here (update-rc.d does it for systemd and for init scripts alike), and
# stopped in case an older policy let them start.
for service in "${services[@]}"; do
  $SUDO update-rc.d "$service" disable >/dev/null 2>&1 || true
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl stop "$service.service" >/dev/null 2>&1 || true
  else
    $SUDO service "$service" stop >/dev/null 2>&1 || true
  fi
done
