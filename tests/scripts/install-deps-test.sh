#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for apt, dpkg and the service
# tools, which record what they are asked: the run command installs no test
# package, and a database server new to the machine is kept from starting
# during the install and left disabled; a machine's own policy stays.
# install-deps-test.sh <scripts/install-deps.sh>
set -uo pipefail
SCRIPT="$1"

T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
mkdir "$T/bin"
export LOG="$T/log" INSTALLED="$T/installed" ORVEX_POLICY_RC_D="$T/policy-rc.d"
stub() { printf '#!/bin/sh\n%s\n' "$2" >"$T/bin/$1"; chmod +x "$T/bin/$1"; }
stub dpkg-query 'eval "package=\${$#}"; grep -qxF "$package" "$INSTALLED" && echo "install ok installed"; exit 0'
# An install notes whether a policy that starts nothing is in place meanwhile.
stub apt-get 'if [ "$1" = install ]; then
  if [ -x "$ORVEX_POLICY_RC_D" ] && "$ORVEX_POLICY_RC_D" x start; then p=allows
  elif [ -x "$ORVEX_POLICY_RC_D" ]; then p=denies; else p=none; fi
  echo "apt-get $* (policy $p)" >>"$LOG"
fi'
for tool in update-rc.d systemctl service; do stub "$tool" "echo \"$tool \$*\" >>\"\$LOG\""; done
stub sudo 'exec "$@"'

failures=0
check() { # description, command...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
# Runs the script with the given packages already installed; its status in $status.
deps() { # mode, installed packages...
    local mode="$1"; shift
    printf '%s\n' "$@" >"$INSTALLED"
    : >"$LOG"
    PATH="$T/bin:$PATH" bash "$SCRIPT" $mode >"$T/out" 2>&1
    status=$?
}
logged() { grep -qE "$1" "$LOG"; }
saw() { echo "  the stand-ins saw:"; sed 's/^/    /' "$LOG"; cat "$T/out"; }

deps run
check "run installs what building needs" logged "^apt-get install .* libwxgtk3.2-dev .*\(policy none\)"
for p in postgresql mariadb-server clang libgtest-dev xvfb; do
    check "run does not install $p" bash -c "! grep -qw -- '$p' '$LOG'"
done
[ "$failures" -eq 0 ] || saw

deps test cmake libgtest-dev
check "test installs the servers while no service may start" \
    logged "^apt-get install .* postgresql .* mariadb-server .*\(policy denies\)"
check "and leaves no policy of its own behind" [ ! -e "$ORVEX_POLICY_RC_D" ]
check "and disables both servers" bash -c "grep -qx 'update-rc.d postgresql disable' '$LOG' &&
    grep -qx 'update-rc.d mariadb disable' '$LOG'"
check "and skips what is there" bash -c "! grep -qE ' (cmake|libgtest-dev)( |\$)' '$LOG'"
[ "$failures" -eq 0 ] || saw

# A server the machine already had is its owner's: left alone.
deps test postgresql
check "a server already there is not disabled" bash -c "! grep -q 'postgresql disable' '$LOG' &&
    grep -qx 'update-rc.d mariadb disable' '$LOG'"
printf '#!/bin/sh\nexit 0\n' >"$ORVEX_POLICY_RC_D"
chmod +x "$ORVEX_POLICY_RC_D"
deps test
check "the machine's own policy is used and kept" \
    bash -c "grep -q '(policy allows)' '$LOG' && grep -qx 'exit 0' '$ORVEX_POLICY_RC_D'"
check "and a server it let start is stopped" logged "^(service mariadb stop|systemctl stop mariadb.service)$"
rm -f "$ORVEX_POLICY_RC_D"
[ "$failures" -eq 0 ] || saw

mapfile -t everything < <(sed -n '/^RUN_PACKAGES=(/,/^)/p; /^TEST_PACKAGES=(/,/^)/p' "$SCRIPT" |
    grep -v '[()]' | tr ' ' '\n' | grep .)
deps test "${everything[@]}"
check "nothing missing: apt is not called (${#everything[@]} packages)" \
    bash -c "[ $status -eq 0 ] && [ ! -s '$LOG' ]"
deps ""
check "no mode: a usage error ($status)" [ "$status" -eq 2 ]

if [ "$failures" -ne 0 ]; then
    echo "install-deps: $failures check(s) failed"
    exit 1
fi
echo "install-deps: all checks passed"
