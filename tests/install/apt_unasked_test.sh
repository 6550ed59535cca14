#!/usr/bin/env bash
# The host install test, not asked for (KESTREL_TEST_HOST_INSTALL unset, as outside CI): it skips before it
# touches anything, whoever runs it, root included.
set -euo pipefail
source_dir=$1
package_dir=$2
source "$(dirname "$0")/checks.sh"

before=$(kestrel_dpkg_state)
status=0
output=$(env -u KESTREL_TEST_HOST_INSTALL bash "$(dirname "$0")/apt_test.sh" "$source_dir" "$package_dir" 2>&1) ||
    status=$?
[ "$status" -eq "$SKIP" ] || fail "status $status, not $SKIP (the skip): $output"
grep -q 'KESTREL_TEST_HOST_INSTALL=1' <<<"$output" || fail "the skip does not say how to ask for it: $output"
[ "$(kestrel_dpkg_state)" = "$before" ] || fail "kestrel's state in dpkg went from \"$before\" to \"$(kestrel_dpkg_state)\""
echo "not asked for, it skipped: $output"
