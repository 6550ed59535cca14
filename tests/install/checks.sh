# Checks shared by the installation tests: a scripted run of an installed program on a stand-in board, the
# manual page read with every warning on, and when a test may install on this machine. Sourced, with
# `source_dir` set to the project's root.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

SKIP=77

# The package's state as dpkg knows it ("installed", "not-installed", ...); empty when it never heard of it.
kestrel_dpkg_state() { dpkg-query -W -f='${db:Status-Status}' kestrel 2>/dev/null || true; }
# Installing on this machine changes it: only when asked (KESTREL_TEST_HOST_INSTALL=1, which scripts/test sets
# on CI), and as root; otherwise the test skips.
require_host_install() {
    [ "${KESTREL_TEST_HOST_INSTALL:-}" = 1 ] ||
        { echo "SKIP: installs on this machine only with KESTREL_TEST_HOST_INSTALL=1"; exit $SKIP; }
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit $SKIP; }
}

# Answers Q from a pipe with standard output in a file: status 0, the stored line and the outcome shown, and
# not a byte of BBS.EXE changed.
check_quit_run() {
    local program=$1 work=$2
    local board=$work/board out=$work/screen.txt
    "$source_dir/scripts/make-demo-board" "$board"
    cp "$board/BBS.EXE" "$work/BBS.EXE.before"
    local status=0
    printf 'q' | timeout 60 "$program" "$board" HELLO >"$out" || status=$?
    [ "$status" -eq 0 ] || fail "$program ended with status $status, not 0"
    grep -qxF 'Old saver line for TriBBS =     THE GOLDEN HAVEN BBS' "$out" || fail "no stored line in $out"
    grep -qxF 'Program exited without change...' "$out" || fail "no outcome line in $out"
    cmp -s "$board/BBS.EXE" "$work/BBS.EXE.before" || fail "BBS.EXE changed after Q"
}

# The page renders without a single warning from groff (with tbl, for its tables, and without), mandoc's
# lint or man, and has every section a sysop looks for.
check_manual_page() {
    local page=$1 warnings
    warnings=$(groff -t -ww -man -z "$page" 2>&1) || fail "groff failed on $page"
    [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
    warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff without tbl failed on $page"
    [ -z "$warnings" ] || fail "groff without tbl warns about $page: $warnings"
    warnings=$(mandoc -T lint "$page" 2>&1) || fail "mandoc -T lint on $page: $warnings"
    [ -z "$warnings" ] || fail "mandoc -T lint on $page: $warnings"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed on $page"
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    local rendered section
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page")
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS 'SCRIPTED USE' 'EXIT STATUS' ENVIRONMENT FILES NOTES EXAMPLES \
        COPYRIGHT; do
        grep -qx "$section" <<<"$rendered" || fail "no section $section in $page"
    done
    tr -s '\n ' '  ' <<<"$rendered" | grep -q 'MIT licence' || fail "$page does not name its licence"
}
