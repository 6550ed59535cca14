#!/usr/bin/env bash
# The host install test, not asked for (KESTREL_TEST_HOST_INSTALL unset, as outside CI): it skips before it
# touches anything, whoever runs it, root included.
set -euo pipefail
source_dir=$1
package_dir=$2
source "$(dirname "$0")/checks.sh"
state() { dpkg-query -W -f='${db:Status-Status}' kestrel 2>/dev/null || true; }

before=$(state)
status=0
output=$(env -u KESTREL_TEST_HOST_INSTALL bash "$(dirname "$0")/apt_test.sh" "$source_dir" "$package_dir" 2>&1) ||
    status=$?
[ "$status" -eq 77 ] || fail "status $status, not 77 (the skip): $output"
grep -q 'KESTREL_TEST_HOST_INSTALL=1' <<<"$output" || fail "the skip does not say how to ask for it: $output"
[ "$(state)" = "$before" ] || fail "kestrel's state in dpkg went from \"$before\" to \"$(state)\""
echo "not asked for, it skipped: $output"
