#!/usr/bin/env bash
# The picture of the screen in README.md against the program's own transcript of the same run: a demo board,
# a directory and a message on the command line, answered Y. The picture is the block between its two marker
# lines: 25 rows of 80 columns inside a frame, rows shown with their trailing blanks; the transcript ends each
# row at its last character and stops at the last row that holds one.
set -euo pipefail
readme=$1
source_dir=$2
program=$3
shift 3
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8  # the glyphs as README.md holds them; ${#row} counts characters

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

block=$(sed -n '/^<!-- screen: begin/,/^<!-- screen: end/p' "$readme" | sed '1d;$d')
[ -n "$block" ] || fail "no screen between <!-- screen: begin and <!-- screen: end in $readme"
mapfile -t lines <<<"$block"
[ "${lines[0]}" = '```text' ] && [ "${lines[-1]}" = '```' ] || fail "the screen is not one text block"
lines=("${lines[@]:1:${#lines[@]}-2}")
[ ${#lines[@]} -eq 27 ] || fail "the picture has ${#lines[@]} lines, not 25 rows in a frame"
edge=$(printf '─%.0s' {1..80})
[ "${lines[0]}" = "┌$edge┐" ] && [ "${lines[26]}" = "└$edge┘" ] || fail "the frame's top or bottom is not 80 wide"
rows=()
for number in {1..25}; do
    line=${lines[number]}
    [ ${#line} -eq 82 ] && [ "${line:0:1}" = '│' ] && [ "${line:81}" = '│' ] ||
        fail "row $number is not 80 columns between │ and │: \"$line\""
    row=${line:1:80}
    rows+=("${row%"${row##*[! ]}"}")
done
# The transcript stops at the last row that holds a character.
while [ ${#rows[@]} -gt 0 ] && [ -z "${rows[-1]}" ]; do unset 'rows[-1]'; done
pictured=$(printf '%s\n' "${rows[@]}")

"$source_dir/scripts/make-demo-board" "$work/board" >/dev/null
transcript=$(printf y | timeout 60 "${runner[@]}" "$program" "$work/board" Welcome to the Golden Haven)
[ "$pictured" = "$transcript" ] || fail "the picture in $readme differs from the run's transcript:
$(diff <(echo "$pictured") <(echo "$transcript") || true)"
echo "the screen in $(basename "$readme") is the program's"
