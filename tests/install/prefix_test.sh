#!/usr/bin/env bash
# `cmake --install` into a private prefix: bin/kestrel runs from there, share/man/man1/kestrel.1 reads
# cleanly, and the copyright file and the bash completion are there beside them.
set -euo pipefail
build_dir=$1
source_dir=$2
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
[ -x "$prefix/bin/kestrel" ] || fail "no $prefix/bin/kestrel"
for file in share/man/man1/kestrel.1 share/doc/kestrel/copyright share/bash-completion/completions/kestrel; do
    [ -f "$prefix/$file" ] || fail "no $prefix/$file"
done

check_quit_run "$prefix/bin/kestrel" "$work"
check_manual_page "$prefix/share/man/man1/kestrel.1"
echo "installed under $prefix: the program runs and its manual page reads cleanly"
