#!/usr/bin/env bash
# The host install test when the installed program fails it: a stand-in package named kestrel whose program
# ends with status 3. The test fails, and leaves the machine as it found it: the package purged, no file of
# it left, no lock file made.
set -euo pipefail
source_dir=$1
source "$(dirname "$0")/checks.sh"
require_host_install
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

root=$work/root
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$work/package"
printf '%s\n' 'Package: kestrel' 'Version: 0.0.1' 'Architecture: all' 'Maintainer: tests <tests@example.org>' \
    'Description: a stand-in whose program fails' >"$root/DEBIAN/control"
printf '#!/bin/sh\nexit 3\n' >"$root/usr/bin/kestrel"
chmod 0755 "$root/usr/bin/kestrel"
dpkg-deb --root-owner-group --build "$root" "$work/package/kestrel_0.0.1_all.deb" >/dev/null

lock_files() { find /run/lock /var/lib/dpkg -maxdepth 1 -iname '*kestrel*' | sort; }
locks_before=$(lock_files)
status=0
output=$(bash "$(dirname "$0")/apt_test.sh" "$source_dir" "$work/package" 2>&1) || status=$?
[ "$status" -ne "$SKIP" ] || { echo "SKIP: $output"; exit "$SKIP"; }  # a kestrel installed by other means
[ "$status" -eq 1 ] || fail "status $status, not 1: $output"
grep -q 'ended with status 3' <<<"$output" || fail "not the failing run: $output"
state=$(kestrel_dpkg_state)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "kestrel left in dpkg as \"$state\""
[ ! -e /usr/bin/kestrel ] || fail "/usr/bin/kestrel left behind"
[ "$(lock_files)" = "$locks_before" ] || fail "lock files now \"$(lock_files)\", before \"$locks_before\""
echo "the failing install test purged the package and left nothing behind"
