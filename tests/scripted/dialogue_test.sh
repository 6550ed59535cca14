#!/usr/bin/env bash
# Scripted dialogues of a kestrel binary, run directly or under an emulator (the words after the program):
# a typed line fitted and written with Y, a command-line message quit with Q, and the stored line offered, N,
# and a second answer saved; then --show, --set, their statuses and --version. Each checks the status, what
# came out on standard output and every byte of BBS.EXE.
set -euo pipefail
program=$1
shift
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

FIELD_OFFSET=112693
STORED='    THE GOLDEN HAVEN BBS   '
OLD_LINE='Old saver line for TriBBS =     THE GOLDEN HAVEN BBS'  # rows end at their last character
BANNER="$(printf '%43s' '')Another great program from HALCYONIX!"
CREDITS="$(printf '%41s' '')Donations to: HALCYONIX
$(printf '%55s' '')4410-202 Millbrook Street
$(printf '%55s' '')Lakehaven, ZZ 00000"
failures=0

fail() {
    echo "FAIL ($case_name): $*" >&2
    failures=$((failures + 1))
}

# A board of noise, so that a stray write anywhere shows, with the stored line in the field.
make_board() {
    board=$work/$1
    mkdir -p "$board"
    head -c 140000 /dev/urandom >"$board/BBS.EXE"
    printf '%s' "$STORED" | dd of="$board/BBS.EXE" bs=1 seek=$FIELD_OFFSET conv=notrunc status=none
    cp "$board/BBS.EXE" "$work/$1.before"
}

# Runs the program with `answers` on standard input and the arguments given; sets `status` and `transcript`.
run() {
    local answers=$1
    shift
    status=0
    transcript=$(printf '%s' "$answers" | timeout 60 "${runner[@]}" "$program" "$@") || status=$?
}

expect_transcript() {
    local expected
    expected=$(printf '%s\n' "$@")
    [ "$transcript" = "$expected" ] || fail "transcript:
$transcript
expected:
$expected"
}

# Every byte outside the field as it was; the field holds `field`.
expect_file() {
    local name=$1 field=$2 expected=$work/$1.expected
    cp "$work/$name.before" "$expected"
    printf '%s' "$field" | dd of="$expected" bs=1 seek=$FIELD_OFFSET conv=notrunc status=none
    cmp -s "$expected" "$board/BBS.EXE" || fail "BBS.EXE: $(cmp "$expected" "$board/BBS.EXE" 2>&1 || true)"
}

case_name=typed_line_saved
make_board typed
run $'hello world\ny' "$board"
[ "$status" -eq 0 ] || fail "status $status"
expect_transcript "$BANNER" "$OLD_LINE" 'New saver line? hello world' \
    'Saver line changed...' "$CREDITS"
expect_file typed "$(printf '%8s%s%8s' '' 'hello world' '')"

case_name=message_quit
make_board quit
run q "$board" hello
[ "$status" -eq 0 ] || fail "status $status"
expect_transcript "$BANNER" "$OLD_LINE" '' 'Program exited without change...' \
    "$CREDITS"
expect_file quit "$STORED"

case_name=asked_again_after_n
make_board again
run $'\nn  ab\nY' "$board"
[ "$status" -eq 0 ] || fail "status $status"
expect_transcript "$BANNER" "$OLD_LINE" 'New saver line?   ab' "Saver line changed..." "$CREDITS"
expect_file again "$(printf '%12s%s%11s' '' '  ab' '')"

# The commands for scripts: --show and --set on the same board, --set where there is no BBS.EXE, a usage
# error, --version.
case_name=show_and_set
make_board commands
run '' --show "$board"
[ "$status" -eq 0 ] || fail "--show: status $status"
[ "$transcript" = "$STORED" ] || fail "--show printed \"$transcript\""
run '' --set "$board" Golden Haven
[ "$status" -eq 0 ] || fail "--set: status $status"
expect_file commands "$(printf '%8s%s%7s' '' 'Golden Haven' '')"
run '' --show "$board"
[ "$transcript" = "$(printf '%8s%s%7s' '' 'Golden Haven' '')" ] || fail "--show after --set: \"$transcript\""

case_name=set_without_board
mkdir "$work/empty"
run '' --set "$work/empty" HELLO 2>/dev/null
[ "$status" -eq 1 ] || fail "status $status"
[ -z "$(ls -A "$work/empty")" ] || fail "created $(ls -A "$work/empty")"

case_name=usage_error
run '' --frobnicate 2>/dev/null
[ "$status" -eq 2 ] || fail "status $status"

case_name=version
run '' --version
[ "$status" -eq 0 ] || fail "status $status"
[[ $transcript == "kestrel "[0-9]*.[0-9]*.[0-9]* ]] || fail "--version printed \"$transcript\""

[ "$failures" -eq 0 ] && echo "every scripted dialogue as expected"
[ "$failures" -eq 0 ]
