#!/usr/bin/env bash
# `cpack -G DEB`: the package's name, its control fields and dependencies, exactly the files it holds, and
# what lintian says of it.
# Leaves the package in the given directory for the apt test. A cross build names the architecture it is for.
set -euo pipefail
build_dir=$1
source_dir=$2
package_dir=$3
architecture=${4:-$(dpkg --print-architecture)}
dos_build=${5:-}  # the build-dos tree, when KESTREL.COM was built
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$package_dir"
(cd "$build_dir" && cpack -G DEB -B "$package_dir") >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
shopt -s nullglob
debs=("$package_dir"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not 1"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrel ] || fail "Package: $(field Package)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
expected_name="kestrel_$(field Version)_$(field Architecture).deb"
[ "$(basename "$deb")" = "$expected_name" ] || fail "file name $(basename "$deb"), not $expected_name"
depends=$(field Depends)
# The package names alone, one a line, without their versions or alternatives.
depends_names=$(sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g' <<<"$depends")
grep -qxF libc6 <<<"$depends_names" || fail "Depends does not name libc6: $depends"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=$(printf '%s\n' ./usr/bin/kestrel ./usr/share/bash-completion/completions/kestrel \
    ./usr/share/doc/kestrel/changelog.gz ./usr/share/doc/kestrel/copyright ./usr/share/man/man1/kestrel.1.gz)
# With KESTREL.COM built, the package ships it too.
[ -z "$dos_build" ] || expected=$(printf '%s\n' "$expected" ./usr/share/kestrel/KESTREL.COM | sort)
[ "$files" = "$expected" ] || fail "the package holds $(echo $files), not $(echo $expected)"

dpkg-deb -x "$deb" "$work/root"
[ -x "$work/root/usr/bin/kestrel" ] || fail "usr/bin/kestrel is not executable"
# The C++ runtime is linked in, except in a sanitizer build: whatever the binary loads, Depends must name.
if readelf -d "$work/root/usr/bin/kestrel" | grep -q 'NEEDED.*libstdc++'; then
    grep -qxF libstdc++6 <<<"$depends_names" || fail "Depends does not name libstdc++6: $depends"
fi
# libc6 at least at the newest GLIBC_ symbol version that the program asks for.
needed=$(readelf --version-info --wide "$work/root/usr/bin/kestrel" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' |
    sort -uV | tail -1)
[ -n "$needed" ] || fail "the program names no GLIBC_ version"
libc6_version=$(sed -nE 's/(^|.*, )libc6 \(>= ([0-9.]+)\).*/\2/p' <<<"$depends")
[ -n "$libc6_version" ] || fail "Depends names no version of libc6: $depends"
dpkg --compare-versions "$libc6_version" ge "$needed" ||
    fail "Depends asks for libc6 $libc6_version, the program needs $needed"
[ -z "$dos_build" ] || cmp -s "$work/root/usr/share/kestrel/KESTREL.COM" "$dos_build/KESTREL.COM" ||
    fail "the packaged KESTREL.COM is not the one built"
zcat "$work/root/usr/share/man/man1/kestrel.1.gz" | cmp -s - "$source_dir/man/kestrel.1" ||
    fail "the packaged manual page is not man/kestrel.1"
# The compressed files as gzip -9n makes them from the sources, byte for byte: the same text, the same package.
for packaged in man/man1/kestrel.1.gz:man/kestrel.1 doc/kestrel/changelog.gz:debian/changelog; do
    gzip -9n <"$source_dir/${packaged#*:}" | cmp -s - "$work/root/usr/share/${packaged%%:*}" ||
        fail "usr/share/${packaged%%:*} is not ${packaged#*:} compressed with gzip -9n"
done
cmp -s "$work/root/usr/share/doc/kestrel/copyright" "$source_dir/debian/copyright" ||
    fail "the packaged copyright file is not debian/copyright"
cmp -s "$work/root/usr/share/bash-completion/completions/kestrel" "$source_dir/completion/kestrel" ||
    fail "the packaged completion is not completion/kestrel"
changelog_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "$changelog_version" = "$(field Version)" ] ||
    fail "the changelog's first entry is for $changelog_version, the package is $(field Version)"
# The terms in the copyright file are those of LICENSE, line for line.
sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/terms"
sed -n '/^License: Expat$/,/^[^ ]/{/^ /p}' "$source_dir/debian/copyright" | cmp -s - "$work/terms" ||
    fail "the Expat terms in debian/copyright are not those of LICENSE"
# Not an error nor a warning from Debian's own checks.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian on $(basename "$deb"): $(cat "$work/lintian.log")"
echo "$(basename "$deb"): Depends: $depends"
