#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs to build, run and test Orvex.
# Safe to run repeatedly: apt is skipped when every package is already there.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev
  libwxgtk3.2-dev libx11-dev libwxsqlite3-3.2-dev libsqlite3-dev sqlite3 libxml2-dev locales
  unixodbc unixodbc-dev odbcinst
  xvfb xauth xdotool x11-apps netpbm openbox
  groff
  desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin appstream libxml2-utils librsvg2-bin
  postgresql odbc-postgresql mariadb-server odbc-mariadb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
