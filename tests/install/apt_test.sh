#!/usr/bin/env bash
# The package on this machine, as a sysop installs it: apt installs it, kestrel runs from PATH, man finds its
# page, and apt removes it without a trace. Only when asked, as root (require_host_install); it leaves alone a
# kestrel installed by other means. Whichever way it ends, the package is gone and no file is left behind.
set -euo pipefail
source_dir=$1
package_dir=$2
source "$(dirname "$0")/checks.sh"
require_host_install
shopt -s nullglob
debs=("$package_dir"/kestrel_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "no single package in $package_dir"
deb=$(realpath "${debs[0]}")  # apt takes a file only by a path with a slash

# One installing test at a time on this machine, whichever tree it runs from. The lock is taken on the
# package database's directory, which is always there: a lock file made for the purpose would stay behind,
# and removing it would race with the next run's flock. (dpkg's own locks are fcntl locks on files in it;
# flock on the directory does not meet them.)
database=/var/lib/dpkg
exec 9<"$database"
flock -w 600 9 || fail "another run holds the lock on $database"

installed() { dpkg-query -W -f='${Status}' kestrel 2>/dev/null | grep -q 'install ok installed'; }
# Known to dpkg in any state but gone: a half-installed package counts too.
known() { [ -n "$(kestrel_dpkg_state | grep -vx not-installed)" ]; }
if known || [ -e /usr/bin/kestrel ]; then
    echo "SKIP: kestrel is already installed on this machine; it is left alone"
    exit $SKIP
fi

export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
work=$(mktemp -d)
# Whatever fails on the way, the package does not stay behind.
cleanup() {
    if known; then apt_get purge kestrel >/dev/null 2>&1 || dpkg --purge kestrel >/dev/null 2>&1 || true; fi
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
! known || fail "apt-get remove left kestrel known to dpkg: $(kestrel_dpkg_state)"
for file in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }'); do
    [ ! -e "$file" ] || fail "$file is still there after the removal"
done
echo "installed with apt, ran from PATH, removed cleanly"
