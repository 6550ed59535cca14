#!/usr/bin/env bash
# The package on this machine, as a sysop installs it: apt installs it, kestrel runs from PATH, man finds its
# page, and apt removes it without a trace. Needs root, and leaves alone a kestrel installed by other means.
set -euo pipefail
source_dir=$1
package_dir=$2
source "$(dirname "$0")/checks.sh"
SKIP=77

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit $SKIP; }
shopt -s nullglob
debs=("$package_dir"/kestrel_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "no single package in $package_dir"
deb=$(realpath "${debs[0]}")  # apt takes a file only by a path with a slash

# One installing test at a time on this machine, whichever build directory it runs from.
exec 9>/run/lock/kestrel-apt-test.lock
flock -w 600 9 || fail "another run holds /run/lock/kestrel-apt-test.lock"

installed() { dpkg-query -W -f='${Status}' kestrel 2>/dev/null | grep -q 'install ok installed'; }
if installed || [ -e /usr/bin/kestrel ]; then
    echo "SKIP: kestrel is already installed on this machine; it is left alone"
    exit $SKIP
fi

export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
work=$(mktemp -d)
# Whatever fails on the way, the package does not stay behind.
cleanup() {
    if installed; then apt_get remove kestrel >/dev/null 2>&1 || dpkg -r kestrel >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP

apt_get install --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
installed || fail "apt-get install left kestrel not installed"
[ "$(command -v kestrel)" = /usr/bin/kestrel ] || fail "kestrel on PATH is $(command -v kestrel), not /usr/bin/kestrel"
check_quit_run kestrel "$work"

# Slim images keep dpkg from unpacking manual pages at all; there is then no page for man to find.
if grep -qsE '^path-exclude[= ]+/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
    echo "note: dpkg here excludes /usr/share/man, so man -w is not checked"
else
    page=$(man -w kestrel) || fail "man -w kestrel finds no page"
    [ "$page" = /usr/share/man/man1/kestrel.1.gz ] || fail "man -w kestrel gives $page"
    LC_ALL=C.UTF-8 MANWIDTH=80 man kestrel 2>/dev/null | grep -q '^KESTREL(1)' || fail "man kestrel shows no page"
fi

apt_get remove kestrel >"$work/apt.log" 2>&1 || fail "apt-get remove: $(cat "$work/apt.log")"
! installed || fail "apt-get remove left kestrel installed"
[ ! -e /usr/bin/kestrel ] || fail "/usr/bin/kestrel is still there after the removal"
[ ! -e /usr/share/man/man1/kestrel.1.gz ] || fail "the manual page is still there after the removal"
echo "installed with apt, ran from PATH, removed cleanly"
