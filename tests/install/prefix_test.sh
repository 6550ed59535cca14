#!/usr/bin/env bash
# `cmake --install` into a private prefix: bin/kestrel runs from there, and share/man/man1/kestrel.1 reads
# cleanly.
set -euo pipefail
build_dir=$1
source_dir=$2
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
[ -x "$prefix/bin/kestrel" ] || fail "no $prefix/bin/kestrel"
[ -f "$prefix/share/man/man1/kestrel.1" ] || fail "no $prefix/share/man/man1/kestrel.1"

check_quit_run "$prefix/bin/kestrel" "$work"
check_manual_page "$prefix/share/man/man1/kestrel.1"
echo "installed under $prefix: the program runs and its manual page reads cleanly"
