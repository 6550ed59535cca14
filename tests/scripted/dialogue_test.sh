#!/usr/bin/env bash
# Scripted dialogues of a kestrel binary, run directly or under an emulator (the words after the program):
# a typed line fitted and written with Y, a command-line message quit with Q, and the stored line offered, N,
# and a second answer saved. Each checks the status, the transcript's rows and every byte of BBS.EXE.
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

[ "$failures" -eq 0 ] && echo "every scripted dialogue as expected"
[ "$failures" -eq 0 ]
