#!/usr/bin/env bash
# The bash completion as bash runs it, with Debian's bash-completion loaded: for each line typed so far, what
# Tab offers. The options, then directories for DIRECTORY, and nothing for the words of MESSAGE.
set -uo pipefail
completion=$1
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "FAIL: no $framework (the package bash-completion)"; exit 1; }
# shellcheck source=/dev/null  # bash-completion's framework, then the completion under test
source "$framework"
# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Boards, a file beside them, a directory whose name needs a quote, and one that looks like an option.
mkdir "$work/board" "$work/backup" "$work/my board" "$work/-old-board"
touch "$work/bbs.txt"
cd "$work" || exit 1

# The words typed, the last one the word at the cursor | what is offered, sorted, joined by commas.
cases=(
    "kestrel b|backup,board"
    "kestrel bo|board"
    "kestrel m|my board"
    "kestrel -|--,--force,--help,--set,--show,--version"
    "kestrel --set -|--,--force"
    "kestrel --force -|--,--set"
    "kestrel --force --set -|--"
    "kestrel --set --force b|backup,board"
    "kestrel --s|--set,--show"
    "kestrel --show b|backup,board"
    "kestrel --set b|backup,board"
    "kestrel --show -|--"
    "kestrel -- -|-old-board"
    "kestrel --set -- -|-old-board"
    "kestrel board b|"
    "kestrel board -|"
    "kestrel board THE b|"
    "kestrel --set board b|"
    "kestrel --set board GOLDEN b|"
    "kestrel --show board b|"
    "kestrel --help b|"
    "kestrel -V b|"
)

failures=0
for case in "${cases[@]}"; do
    typed=${case%|*} expected=${case#*|}
    read -ra COMP_WORDS <<<"$typed"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$typed
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kestrel kestrel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd,)
    if [ "$offered" != "$expected" ]; then
        echo "FAIL: \"$typed\" offers \"$offered\", not \"$expected\""
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "${#cases[@]} completions as expected"
[ "$failures" -eq 0 ]
