# The end-to-end cases of kestrel.exe under wine, each a function run by tests/wine/run. Boards lie on drive
# D:, so the board `typical` is D:\TYPICAL for the program (names ignore letter case there).
#
# The dialogue cases start kestrel.exe beside another process on its console, as from a prompt or a batch
# file (start_beside): wine gives a program it starts by itself a console of its own, whose window would close
# with it (the closing key wait).
#
# Two habits of wine 8's console are worked around here, not in the program: Home and End as tmux sends them
# (ESC [ 1 ~, ESC [ 4 ~) arrive with no key code, so ESC [ H and ESC [ F are sent instead; and an Esc followed
# at once by another key arrives as Alt and that key, so after Esc each case waits for what Esc does on the
# screen before it sends the next key. And since the key records that wait together, two or more of them
# characters, are a paste, whose line ends and control keys do nothing, a case that types a word waits for
# the word on the screen before it sends Enter, Backspace, Esc or Ctrl-C.

BANNER="$(printf '%43s' '')Another great program from HALCYONIX!"
OLD_LINE="Old saver line for TriBBS = $STORED"
QUESTION='Save Changes (Y/N/Q)?'
CREDITS=("$(printf '%41s' '')Donations to: HALCYONIX"
  "$(printf '%55s' '')4410-202 Millbrook Street"
  "$(printf '%55s' '')Lakehaven, ZZ 00000")
HOME_KEY=$'\e[H'
END_KEY=$'\e[F'
HELLO_FITTED="$(printf '%11s' '')HELLO$(printf '%11s' '')"

# The directory and the message on the command line, answered Y: the same screens as the Linux build's, and
# the fitted message in the field.
case_typical_run() {
  make_board typical
  make_board typical_linux
  start_kestrel typical 'd:\typical' hello
  start_pane typical_linux "$linux_build/kestrel" "$work/boards/typical_linux" hello
  local pane
  for pane in typical typical_linux; do
    expect_row $pane 5 "$QUESTION" || return
    expect_screen $pane "$BANNER" "$OLD_LINE" "" "New saver line for TriBBS = $HELLO_FITTED" "$QUESTION"
    expect_cursor $pane 22,4,1
    send $pane y
    expect_exit $pane 0
    expect_screen $pane "$BANNER" "$OLD_LINE" "" "Saver line changed..." "${CREDITS[@]}"
    expect_cursor $pane 0,7,1
    expect_field $pane "$HELLO_FITTED"
  done
  [ "$(screen_of typical)" = "$(screen_of typical_linux)" ] || fail "the Windows and the Linux screens differ"
}

# No command line: a wrong directory beeps and asks again; the right one is typed with the editing keys of
# the directory prompt, the new line with those of the line prompt, and Q leaves the file alone.
case_prompts_with_editing_keys() {
  make_board prompts
  start_kestrel prompts
  local prompt_row answered_row
  prompt_row="$(printf '%-43s' 'Path to BBS.EXE:')${BANNER:43}"
  answered_row="$(printf '%-43s' 'Path to BBS.EXE: d:\prompts')${BANNER:43}"
  expect_row prompts 1 "$prompt_row" || return
  expect_cursor prompts 17,0,1
  [ "$(bell_of prompts)" = 0 ] || fail "a bell before any answer"
  type_text prompts 'd:\no'
  expect_row prompts 1 "$(printf '%-43s' 'Path to BBS.EXE: d:\no')${BANNER:43}" || return
  send prompts Enter
  wait_until bell_rang prompts || fail "no bell after a directory without BBS.EXE"
  expect_cursor prompts 17,0,1
  # "xd:\promts": Home, Del takes the x; End, two Left, Ins and p make d:\prompts.
  type_text prompts 'xd:\promts'
  type_text prompts "$HOME_KEY"
  send prompts DC
  type_text prompts "$END_KEY"
  send prompts Left Left IC p
  expect_row prompts 1 "$answered_row" || return
  expect_cursor prompts 25,0,1
  send prompts Enter
  expect_row prompts 3 'New saver line?' || return
  expect_row prompts 2 "$OLD_LINE"
  expect_cursor prompts 16,2,1
  type_text prompts abc
  expect_row prompts 3 'New saver line? abc' || return
  send prompts Escape
  expect_row prompts 3 'New saver line?' || return
  expect_cursor prompts 16,2,1
  # "hello world": Ctrl-Left to "world", Ins and "big ", Ctrl-End erases "world"; "worlds", Backspace.
  type_text prompts 'hello world'
  send prompts C-Left IC
  type_text prompts 'big '
  send prompts C-End
  type_text prompts worlds
  expect_row prompts 3 'New saver line? hello big worlds' || return
  send prompts BSpace
  expect_row prompts 3 'New saver line? hello big world' || return
  send prompts Enter
  expect_row prompts 4 'New saver line for TriBBS =       hello big world' || return
  expect_row prompts 5 "$QUESTION"
  send prompts q
  expect_exit prompts 0
  expect_screen prompts "$answered_row" "$OLD_LINE" 'New saver line? hello big world' \
    'Program exited without change...' "${CREDITS[@]}"
  expect_cursor prompts 0,7,1
  expect_unchanged prompts
}

# Other keys at the question do nothing; N asks for the line again on the same rows; Y writes it.
case_answers_n_then_y() {
  make_board answers
  start_kestrel answers 'd:\answers' hello
  expect_row answers 5 "$QUESTION" || return
  send answers x Enter F1
  # Nothing shows what the question ignored; a pause keeps the n from joining the x as a paste of two.
  sleep 0.5
  send answers n
  expect_row answers 3 'New saver line?' || return
  expect_screen answers "$BANNER" "$OLD_LINE" 'New saver line?'
  expect_cursor answers 16,2,1
  type_text answers second
  expect_row answers 3 'New saver line? second' || return
  send answers Enter
  expect_row answers 4 'New saver line for TriBBS =           second' || return
  send answers Y
  expect_exit answers 0
  expect_screen answers "$BANNER" "$OLD_LINE" 'New saver line? second' 'Saver line changed...' "${CREDITS[@]}"
  expect_field answers "$(printf '%10s' '')second$(printf '%11s' '')"
}

# "?" and "/?" show the help screen; a key goes on to the directory prompt, where Ctrl-C is the break.
case_help_screen_and_break() {
  local tail pane
  for tail in '?' '/?'; do
    pane=help$((++pane_count))
    start_kestrel $pane "$tail"
    expect_row $pane 11 'Press any key to continue...' || return
    expect_screen $pane 'Use this great utility to change the message' \
      'that TriBBS 3.xx displays while in saver mode.' '' \
      'SYNTAX: KESTREL [Path to BBS.EXE] [Up to 27chrs. for new message]' \
      '    EX: KESTREL C:\TRIBBS <THIS IS THE GOLDEN HAVEN>' '' \
      "Commands between []'s are optional" 'and if they  are not  entered then' \
      'you will be prompted for them.' '' 'Press any key to continue...'
    send $pane z
    expect_row $pane 1 "$(printf '%-43s' 'Path to BBS.EXE:')${BANNER:43}" || return
    expect_row $pane 2 ''
    type_text $pane abc
    expect_row $pane 1 "$(printf '%-43s' 'Path to BBS.EXE: abc')${BANNER:43}" || return
    send $pane C-c
    expect_row $pane 2 'Hit any key to return to system' || return
    expect_row $pane 1 "$(printf '%-43s' 'Path to BBS.EXE: abc*Break*')${BANNER:43}"
    send $pane z
    expect_exit $pane 0
  done
}

# A read-only BBS.EXE is read and shown; the confirmed write fails with the report, a key ends the run with
# status 255, and the file is as it was.
case_failing_write() {
  if [ "$ordinary_user" != yes ]; then
    skip_case "${FUNCNAME[0]}" "wine runs as root, which writes a read-only file anyway ($ordinary_user)"
    return
  fi
  make_board readonly
  chmod a-w "$work/boards/readonly/BBS.EXE"
  start_kestrel readonly 'd:\readonly' hello
  expect_row readonly 5 "$QUESTION" || return
  send readonly y
  expect_row readonly 6 'Hit any key to return to system' || return
  expect_screen readonly "$BANNER" "$OLD_LINE" '' \
    'Path/File access error in module KESTREL  at address 2000:0200' '' 'Hit any key to return to system'
  press_until_exit readonly
  expect_exit readonly 255
  expect_unchanged readonly
}

# Standard input a pipe and standard output a file: the answer read from the pipe, the screen written at
# the end as text rows; the error report after them with no key wait; at the end of the input, a wait ends
# the run as a break does.
case_redirected() {
  make_board piped
  make_board piped_readonly
  make_board piped_empty
  chmod a-w "$work/boards/piped_readonly/BBS.EXE"
  local screen=("$BANNER" "$OLD_LINE" '' 'Saver line changed...' "${CREDITS[@]}")
  printf y | as_wine_user timeout 60 wine "$kestrel_exe" 'd:\piped' hello >"$work/piped.out"
  local status=$?
  [ $status = 0 ] || fail "answered by a pipe: exit status $status"
  cmp -s "$work/piped.out" <(printf '%s\r\n' "${screen[@]}" | sed 's/ *\r$/\r/') ||
    fail "answered by a pipe: the output differs:" "$(od -c "$work/piped.out" | head -20)"
  expect_field piped "$HELLO_FITTED"

  printf '' | as_wine_user timeout 60 wine "$kestrel_exe" 'd:\piped_empty' hello >"$work/piped_empty.out"
  status=$?
  [ $status = 0 ] || fail "at the end of the input: exit status $status"
  grep -q '^Hit any key to return to system' "$work/piped_empty.out" ||
    fail "at the end of the input: no break" "$(cat "$work/piped_empty.out")"
  expect_unchanged piped_empty

  if [ "$ordinary_user" != yes ]; then
    echo "    (the failing write skipped: $ordinary_user)"
    return
  fi
  printf y | as_wine_user timeout 60 wine "$kestrel_exe" 'd:\piped_readonly' hello >"$work/piped_readonly.out"
  status=$?
  [ $status = 255 ] || fail "a failing write: exit status $status"
  cmp -s "$work/piped_readonly.out" <(printf '%s\r\n' "$BANNER" "$OLD_LINE" | sed 's/ *\r$/\r/' &&
    printf '\r\nPath/File access error in module KESTREL  at address 2000:0200\r\n') ||
    fail "a failing write: the output differs:" "$(od -c "$work/piped_readonly.out" | tail -8)"
  expect_unchanged piped_readonly
}

# The PC key codes of the keys, read through the console driver: each key's bytes in hex on its own row,
# below the driver's first row, which says that it has taken over the console.
# Each entry is what tmux sends (a key name, or "=" and the bytes themselves), then the bytes expected; a
# character that code page 437 lacks is 00 FF and the character in UTF-8.
KEY_TABLES=(
  "a 61|=é 82|=€ 00_FF_E2_82_AC|=☺ 00_FF_E2_98_BA|C-a 01|Enter 0D|BSpace 08|Tab 09|BTab 00_0F|Escape 1B|C-c 03"
  "Up 00_48|Down 00_50|Left 00_4B|Right 00_4D|=$HOME_KEY 00_47|=$END_KEY 00_4F|IC 00_52|DC 00_53"
  "PPage 00_49|NPage 00_51|C-Left 00_73|C-Right 00_74|C-End 00_75|C-Up 00_8D"
  "F1 00_3B|F10 00_44|F11 00_85|F12 00_86|S-F1 00_54"
)

case_key_codes() {
  local table entries entry key expected row pane
  for table in "${KEY_TABLES[@]}"; do
    IFS='|' read -r -a entries <<<"$table"
    pane=keys$((++pane_count))
    local ops=(line=ready)
    for entry in "${entries[@]}"; do ops+=(key); done
    start_beside $pane "$build/tests/wine/console_driver.exe" "${ops[@]}"
    expect_row $pane 1 ready || return
    row=1
    for entry in "${entries[@]}"; do
      key=${entry% *}
      expected=${entry##* }
      expected=${expected//_/ }
      row=$((row + 1))
      if [ "${key:0:1}" = = ]; then type_text $pane "${key:1}"; else send $pane "$key"; fi
      if ! expect_row $pane $row "$expected"; then
        fail "key $(printf %q "$key")"
        continue 2
      fi
    done
    expect_exit $pane 0
  done
}

# The commands for scripts on Windows: a quoted directory with a space, --set with its case kept, --show,
# a board without BBS.EXE, a usage error and --help, each with its status.
case_script_commands() {
  make_board 'my board'
  make_board my
  local out=$work/commands.out status
  as_wine_user timeout 60 wine "$kestrel_exe" --set 'd:\my board' Golden Haven >"$out" </dev/null
  status=$?
  [ $status = 0 ] || fail "--set: exit status $status" "$(cat "$out")"
  expect_field 'my board' "$(printf '%8s%s%7s' '' 'Golden Haven' '')"
  expect_unchanged my
  as_wine_user timeout 60 wine "$kestrel_exe" --show 'd:\my board' >"$out" </dev/null
  status=$?
  [ $status = 0 ] || fail "--show: exit status $status"
  [ "$(cat "$out")" = "$(printf '%8s%s%7s' '' 'Golden Haven' '')" ] || fail "--show printed:" "$(od -c "$out")"
  as_wine_user timeout 60 wine "$kestrel_exe" --show 'd:\nowhere' >"$out" 2>&1 </dev/null
  status=$?
  [ $status = 1 ] || fail "--show without BBS.EXE: exit status $status"
  # A wildcard names no one board, as a missing directory does; the ? of the long-path prefix is none.
  local pattern
  for pattern in 'd:\m*' 'd:\my?board' '\\?\d:\m*'; do
    as_wine_user timeout 60 wine "$kestrel_exe" --show "$pattern" >"$out" 2>&1 </dev/null
    status=$?
    [ $status = 1 ] || fail "--show '$pattern': exit status $status" "$(cat "$out")"
    tr -d '\r' <"$out" | grep -qxF "kestrel: no BBS.EXE in $pattern" || fail "--show '$pattern' printed:" "$(cat "$out")"
  done
  as_wine_user timeout 60 wine "$kestrel_exe" --show '\\?\d:\my board' >"$out" </dev/null
  status=$?
  [ $status = 0 ] || fail "--show through the long-path prefix: exit status $status"
  as_wine_user timeout 60 wine "$kestrel_exe" --frobnicate >"$out" 2>&1 </dev/null
  status=$?
  [ $status = 2 ] || fail "an unknown option: exit status $status"
  grep -q "^kestrel: unrecognized option '--frobnicate'" "$out" || fail "an unknown option:" "$(cat "$out")"
  as_wine_user timeout 60 wine "$kestrel_exe" --help >"$out" </dev/null
  status=$?
  [ $status = 0 ] || fail "--help: exit status $status"
  grep -q '^Usage: kestrel ' "$out" || fail "--help printed:" "$(head -3 "$out")"
  # In cmd's words: "?" and the example in double quotes, a board on a drive, no manual page to name.
  [ "$(sed -n 2p "$out")" = '  or:  kestrel "?"' ] || fail "--help's second line:" "$(sed -n 2p "$out")"
  grep -q '^Examples: kestrel --set D:\\tribbs "THE GOLDEN HAVEN"$' "$out" || fail "--help's example:" "$(tail -2 "$out")"
  ! grep -q "man kestrel\|TERM\|/srv" "$out" || fail "--help speaks POSIX:" "$(grep "man kestrel\|TERM\|/srv" "$out")"
}

# A paste as the Windows console delivers it, key records waiting together, written by the paste driver
# into kestrel.exe's console: at the new-line prompt "text", Enter, "y" types "texty" and ends no line; at
# the question a paste of "y", Enter, "y" answers nothing, and the Q typed after it leaves the file alone.
# Without the paste rule the first paste would end the line at "text" and its "y" answer the question.
case_paste() {
  make_board pasted
  local pastes=$work/boards/pastes
  mkdir -p "$pastes"
  chown "$wine_owner" "$pastes"
  start_windows pasted "$build/tests/wine/paste_driver.exe" 'd:\pastes' "$kestrel_exe" 'd:\pasted'
  expect_row pasted 3 'New saver line?' || return
  printf 'text\ry' >"$pastes/1.txt"
  expect_row pasted 3 'New saver line? texty' || return
  expect_cursor pasted 21,2,1
  expect_row pasted 4 ''
  send pasted Enter
  expect_row pasted 5 "$QUESTION" || return
  expect_row pasted 4 "New saver line for TriBBS = $(printf '%11s' '')texty$(printf '%11s' '')"
  printf 'y\ry' >"$pastes/2.txt"
  # The driver removes the file once the records are written: the Q comes after them.
  wait_until test ! -e "$pastes/2.txt" || fail "the driver did not take the second paste"
  expect_row pasted 5 "$QUESTION"
  send pasted q
  expect_exit pasted 0
  expect_row pasted 4 'Program exited without change...'
  expect_unchanged pasted
}

# A board under D:\Łukasz\Bøard€, names that code page 437 cannot spell, typed into the directory prompt as
# key records by the paste driver: a paste of "d:\Łukasz\B", then "ø" alone (one key, typed), then a paste of
# "ard€". The line shows each character in one cell, Ł as L, ø as o, € as ?, Backspace takes the € whole and
# the € goes back, and Enter finds the board at that path. Without the line of characters "Ł", "ø" and "€"
# type nothing, and the board is never found.
case_names_beyond_code_page_437() {
  make_board named
  mkdir -p "$work/boards/Łukasz"
  mv "$work/boards/named" "$work/boards/Łukasz/Bøard€"
  chown -R "$wine_owner" "$work/boards/Łukasz"
  local pastes=$work/boards/pastes_named
  mkdir -p "$pastes"
  chown "$wine_owner" "$pastes"
  start_windows named "$build/tests/wine/paste_driver.exe" 'd:\pastes_named' "$kestrel_exe"
  expect_row named 1 "$(printf '%-43s' 'Path to BBS.EXE:')${BANNER:43}" || return
  printf 'd:\\Łukasz\\B' >"$pastes/1.txt"
  expect_row named 1 "$(printf '%-43s' 'Path to BBS.EXE: d:\Lukasz\B')${BANNER:43}" || return
  printf 'ø' >"$pastes/2.txt"
  expect_row named 1 "$(printf '%-43s' 'Path to BBS.EXE: d:\Lukasz\Bo')${BANNER:43}" || return
  printf 'ard€' >"$pastes/3.txt"
  expect_row named 1 "$(printf '%-43s' 'Path to BBS.EXE: d:\Lukasz\Board?')${BANNER:43}" || return
  expect_cursor named 33,0,1
  send named BSpace
  expect_row named 1 "$(printf '%-43s' 'Path to BBS.EXE: d:\Lukasz\Board')${BANNER:43}" || return
  expect_cursor named 32,0,1
  printf '€' >"$pastes/4.txt"
  expect_row named 1 "$(printf '%-43s' 'Path to BBS.EXE: d:\Lukasz\Board?')${BANNER:43}" || return
  [ "$(bell_of named)" = 0 ] || fail "a bell while the name was typed"
  send named Enter
  expect_row named 2 "$OLD_LINE" || return
  expect_row named 3 'New saver line?' || return
  send named Enter
  expect_row named 5 "$QUESTION" || return
  send named q
  expect_exit named 0
  cmp -s "$work/named.orig" "$work/boards/Łukasz/Bøard€/BBS.EXE" || fail "BBS.EXE of the board changed"
}

# Standard input the console and standard output a file (`kestrel DIR hello > file` at a prompt): the
# dialogue is drawn on the console, read back cell by cell, and the file gets the transcript.
case_drawn_with_output_redirected() {
  make_board drawn
  start_cells drawn shared "cmd /c $(windows_path "$kestrel_exe") d:\drawn hello > d:\drawn.out"
  expect_cells drawn "$BANNER" "$OLD_LINE" "" "New saver line for TriBBS = $HELLO_FITTED" "$QUESTION" || return
  send drawn y
  expect_exit drawn 0
  local screen=("$BANNER" "$OLD_LINE" '' 'Saver line changed...' "${CREDITS[@]}")
  expect_end_cells drawn "${screen[@]}"
  cmp -s "$work/boards/drawn.out" <(printf '%s\r\n' "${screen[@]}" | sed 's/ *\r$/\r/') ||
    fail "the transcript differs:" "$(od -c "$work/boards/drawn.out" | head -20)"
  expect_field drawn "$HELLO_FITTED"
}

# --show and an error line under the console's code pages: on the console the glyphs themselves, read back
# cell by cell; redirected, the bytes of the code page, a character it lacks as the like ASCII one (─ as -,
# ╖ as +), one that code page 437 lacks too as "?".
SHOWN='CAFé £5 ─╖'
case_show_in_code_pages() {
  make_board cafe "$(printf 'CAF\202 \2345 \304\267%17s' '')"
  local kestrel page line=''
  kestrel=$(windows_path "$kestrel_exe")
  for page in 437 850 1252 65001; do
    line+="chcp $page >nul & $kestrel --show d:\cafe & $kestrel --show d:\cafe > d:\show$page.out & "
    line+="$kestrel --show d:\café€ & $kestrel --show d:\café€ 2> d:\error$page.out & "
  done
  start_cells cafe shared "cmd /c ${line% & }"
  expect_exit cafe 1
  local rows=() missing='kestrel: no BBS.EXE in d:\café€'
  for page in 437 850 1252 65001; do rows+=("$SHOWN" "$missing"); done
  expect_end_cells cafe "${rows[@]}"
  local -A shown=([437]='CAF\202 \2345 \304\267' [850]='CAF\202 \2345 \304+' [1252]='CAF\351 \2435 -+'
    [65001]="$SHOWN")
  local -A named=([437]='caf\202?' [850]='caf\202?' [1252]='caf\351\200' [65001]='café€')
  for page in 437 850 1252 65001; do
    cmp -s "$work/boards/show$page.out" <(printf "${shown[$page]}%17s\n" '') ||
      fail "--show under code page $page wrote:" "$(od -c "$work/boards/show$page.out" | head -3)"
    cmp -s "$work/boards/error$page.out" <(printf "kestrel: no BBS.EXE in d:\\\\${named[$page]}\n") ||
      fail "the error line under code page $page:" "$(od -c "$work/boards/error$page.out" | head -3)"
  done
  expect_unchanged cafe
}

# A batch file under code page 1252 hands what --show gave to --set through cmd's `for /f`: the line comes back
# byte for byte. (Wine's cmd reads the output of `for /f` as ISO 8859-1, which agrees with code page 1252 on
# these characters; Windows' cmd reads it in the console's code page.)
case_batch_round_trip() {
  local line
  line="$(printf '%10sCAF\202 \2345%10s' '' '')"
  make_board trip "$line"
  make_board trip_copy
  local kestrel
  kestrel=$(windows_path "$kestrel_exe")
  printf '%s\r\n' '@echo off' 'chcp 1252 >nul' \
    "for /f \"delims=\" %%l in ('$kestrel --show d:\\trip') do $kestrel --set d:\\trip_copy \"%%l\"" \
    'exit /b %ERRORLEVEL%' >"$work/boards/trip.bat"
  start_windows trip cmd /c 'd:\trip.bat'
  expect_exit trip 0
  expect_field trip_copy "$line"
  expect_unchanged trip
}

# Started by itself, kestrel.exe is the only process on its console, as in a window of its own (a double-
# click, `start`): after the credits the last row says that a key closes the window, and the program waits
# for it. A run that ended in a key wait already (the break) waits for no other.
case_window_of_its_own() {
  make_board alone
  start_cells alone alone "$(windows_path "$kestrel_exe") d:\alone hello"
  expect_cells alone "$BANNER" "$OLD_LINE" "" "New saver line for TriBBS = $HELLO_FITTED" "$QUESTION" || return
  send alone y
  # Watched on the pane, so that no read joins the console while the program counts the processes on it.
  expect_row alone 8 'Press any key to close this window' || return
  expect_cells alone "$BANNER" "$OLD_LINE" '' 'Saver line changed...' "${CREDITS[@]}" \
    'Press any key to close this window'
  expect_cursor alone 34,7,1
  sleep 0.5
  has_exited alone && fail "the program ended before the key"
  send alone z
  expect_exit alone 0
  expect_field alone "$HELLO_FITTED"

  make_board alone_break
  start_windows alone_break "$kestrel_exe" 'd:\alone_break'
  expect_row alone_break 3 'New saver line?' || return
  send alone_break C-c
  expect_row alone_break 4 'Hit any key to return to system' || return
  send alone_break z
  expect_exit alone_break 0
  expect_screen alone_break "$BANNER" "$OLD_LINE" 'New saver line? *Break*' 'Hit any key to return to system'
  expect_unchanged alone_break
}

CASES=(case_typical_run case_prompts_with_editing_keys case_answers_n_then_y case_help_screen_and_break
  case_failing_write case_redirected case_key_codes case_script_commands case_paste
  case_drawn_with_output_redirected case_show_in_code_pages case_batch_round_trip case_window_of_its_own
  case_names_beyond_code_page_437)
pane_count=0
