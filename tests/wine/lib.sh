# Helpers of the wine tests: the builds, the private wine prefix and the user it belongs to, tmux panes at
# 80x25 and what they show, boards, and the tally of the cases. Sourced by tests/wine/run.

root=$(cd "$wine_dir/../.." && pwd)
build=$root/build-windows
linux_build=${KESTREL_LINUX_BUILD:-$root/build}  # the Linux program, for the same run side by side
prefix=$build/wine-prefix
work=$build/wine-work  # boards (drive D: of the prefix), exit statuses, captured output
kestrel_exe=$build/kestrel.exe
DEADLINE=20            # seconds that any one wait may take
FIELD_OFFSET=112693
STORED='    THE GOLDEN HAVEN BBS   '
export LC_ALL=C.UTF-8

passed=0
failed=0
case_failed=0

tmx() { tmux -L "kestrel-wine-$$" -f /dev/null "$@"; }

# --- builds ----------------------------------------------------------------------------------------------

build_programs() {
  mkdir -p "$build"
  local log=$build/build.log
  {
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DKESTREL_WERROR=ON &&
      cmake --build "$build" -j"$(nproc)" &&
      { [ -f "$linux_build/CMakeCache.txt" ] || cmake -S "$root" -B "$linux_build" -DKESTREL_WERROR=ON; } &&
      cmake --build "$linux_build" --target kestrel -j"$(nproc)"
  } >"$log" 2>&1 || { tail -40 "$log"; echo "the build failed (whole log: $log)"; return 1; }
  rm -f "$log"
}

# --- the wine user and prefix ----------------------------------------------------------------------------

# Wine runs as an ordinary user: as root it would write a read-only BBS.EXE anyway. Running as root, that is
# nobody, when nobody can reach the build.
choose_wine_user() {
  wine_env=(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all LANG=C.UTF-8)
  wine_owner=$(id -u):$(id -g)
  ordinary_user=yes
  if [ "$(id -u)" -ne 0 ]; then return; fi
  local step_down=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  if "${step_down[@]}" test -r "$kestrel_exe"; then
    wine_env=("${step_down[@]}" "${wine_env[@]}" HOME="$work/home")
    wine_owner=$(id -u nobody):$(id -g nobody)
  else
    ordinary_user="no: user nobody cannot reach $build"
  fi
}

as_wine_user() { "${wine_env[@]}" "$@"; }

start_wine() {
  [ -d "$prefix" ] && as_wine_user wineserver -k 2>/dev/null
  rm -rf "$prefix" "$work"
  mkdir -p "$prefix" "$work/boards" "$work/home"
  chown -R "$wine_owner" "$prefix" "$work"
  # A persistent server: after the prefix's first start, each program starts in well under a second.
  as_wine_user wineserver -p
  as_wine_user wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; return 1; }
  ln -s "$work/boards" "$prefix/dosdevices/d:"
  tmx new-session -d -s keeper -x 80 -y 25 'exec sleep 86400'
  tmx set -g status off
}

stop_wine() {
  tmx kill-server 2>/dev/null
  as_wine_user wineserver -k 2>/dev/null
}

# --- the tally -------------------------------------------------------------------------------------------

fail() {
  case_failed=1
  printf '    %s\n' "$@"
}

run_case() {
  case_failed=0
  "$1"
  if ((case_failed)); then
    failed=$((failed + 1))
    echo "FAIL $1"
  else
    passed=$((passed + 1))
    echo "ok   $1"
  fi
}

skip_case() { echo "skip $1: $2"; }

# A GoogleTest program under wine: each test counts.
run_gtest() {
  local name=$1 exe=$2 out=$work/$1.out
  as_wine_user timeout 300 wine "$exe" --gtest_color=no >"$out" 2>&1
  local status=$? ok bad
  ok=$(grep -c '^\[       OK \]' "$out")
  bad=$(grep -c '^\[  FAILED  \] .*(' "$out")
  if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then bad=1; fi
  passed=$((passed + ok))
  failed=$((failed + bad))
  if [ "$bad" -ne 0 ]; then
    grep -B30 '^\[  FAILED  \] .*(' "$out" | head -150
    echo "FAIL $name: $bad failed, $ok passed (status $status)"
  else
    grep '^\[  SKIPPED \] .*(' "$out" | sed 's/^/    /'
    echo "ok   $name: $ok passed"
  fi
}

# --- panes -----------------------------------------------------------------------------------------------

# Starts a program in its own 80x25 pane; its exit status goes to $work/NAME.status and the pane stays.
start_pane() {
  local name=$1
  shift
  local status=$work/$name.status
  rm -f "$status"
  tmx new-session -d -s "$name" -x 80 -y 25 \
    "cd $(printf %q "$work") && $(printf '%q ' "$@"); echo \$? >$(printf %q "$status"); exec sleep 86400"
}

start_windows() {
  local name=$1
  shift
  start_pane "$name" "${wine_env[@]}" wine "$@"
}

# The Windows name of a file on this machine, through drive Z:, the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The arguments as one Windows command line, each in double quotes (none of them ends in a backslash).
windows_line() {
  local line='' argument
  for argument in "$@"; do line+="${line:+ }\"$argument\""; done
  printf '%s' "$line"
}

# A Windows program with another process on its console, as from a prompt or a batch file, so that the window
# is not the program's own and the run ends without the closing key wait: the cell reader, which stays on the
# console and outlives a Ctrl-C (wine's cmd does not always).
start_beside() {
  local name=$1 program=$2
  shift 2
  start_cells "$name" shared "$(windows_line "$(windows_path "$program")" "$@")"
}

start_kestrel() {
  local name=$1
  shift
  start_beside "$name" "$kestrel_exe" "$@"
}

# A command line run under the cell reader, which reads the console's cells back: `shared`, the reader stays
# on the console; `alone`, it leaves the console to the program and joins it only to read. The requests and
# the rows read lie in $work/boards/cells_NAME (d:\cells_NAME).
start_cells() {
  local name=$1 mode=$2 line=$3 dir=$work/boards/cells_$1
  rm -rf "$dir"
  mkdir -p "$dir"
  chown "$wine_owner" "$dir"
  cell_reads[$name]=0
  local options=()
  [ "$mode" = alone ] && options=(--alone)
  start_windows "$name" "$build/tests/wine/cell_reader.exe" "${options[@]}" "d:\\cells_$name" "$line"
}
declare -A cell_reads

# The console's rows as the reader read them now, in $cells, empty rows at the end left out. The request is
# made under another name and given to the wine user first: wine removes only what its user may write.
read_cells() {
  local name=$1 dir=$work/boards/cells_$1 next
  next=$((cell_reads[$name] + 1))
  cell_reads[$name]=$next
  cells=''
  : >"$dir/request"
  chown "$wine_owner" "$dir/request"
  mv "$dir/request" "$dir/$next.req"
  wait_until test -e "$dir/$next.txt" || return 1
  cells=$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$dir/$next.txt")
}

# The rows as the reader read them when the program had ended.
end_cells_of() { sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$work/boards/cells_$1/end.txt" 2>/dev/null; }

cells_are() { read_cells "$1" && [ "$cells" = "$2" ]; }

# Rows 1.. of the console's cells read exactly the texts given, and every row below them is empty.
expect_cells() {
  local name=$1 expected
  shift
  expected=$(printf '%s\n' "$@" | sed 's/ *$//')
  wait_until cells_are "$name" "$expected" && return 0
  fail "the console's cells are not as expected (< expected, > read):"
  diff <(echo "$expected") <(echo "$cells") | sed 's/^/    /'
  return 1
}

# The same, for the cells once the program had ended.
expect_end_cells() {
  local name=$1 expected
  shift
  expected=$(printf '%s\n' "$@" | sed 's/ *$//')
  [ "$(end_cells_of "$name")" = "$expected" ] && return 0
  fail "the console's cells at the end are not as expected (< expected, > read):"
  diff <(echo "$expected") <(end_cells_of "$name") | sed 's/^/    /'
  return 1
}

screen_of() { tmx capture-pane -p -t "$1" | sed 's/ *$//'; }
row_of() { screen_of "$1" | sed -n "$2p"; }
cursor_of() { tmx display -p -t "$1" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
bell_of() { tmx display -p -t "$1" '#{window_bell_flag}'; }

# Polls until the command succeeds; false when the deadline passes first.
wait_until() {
  local end=$((SECONDS + DEADLINE))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

row_is() { [ "$(row_of "$1" "$2")" = "$3" ]; }
cursor_is() { [ "$(cursor_of "$1")" = "$2" ]; }
bell_rang() { [ "$(bell_of "$1")" = 1 ]; }
has_exited() { [ -s "$work/$1.status" ]; }

dump() {
  echo "    --- $1, cursor $(cursor_of "$1") (x,y,shown from 0) ---"
  screen_of "$1" | sed 's/^/    |/'
}

# Waits for row ROW (from 1) to read TEXT, trailing blanks aside.
expect_row() {
  local text
  text=$(printf '%s' "$3" | sed 's/ *$//')
  wait_until row_is "$1" "$2" "$text" && return 0
  fail "row $2: expected '$text'" "row $2:      got '$(row_of "$1" "$2")'"
  dump "$1"
  return 1
}

trimmed_screen_of() { screen_of "$1" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
screen_is() { [ "$(trimmed_screen_of "$1")" = "$2" ]; }

# Rows 1.. read exactly the texts given, and every row below them is empty.
expect_screen() {
  local name=$1 expected
  shift
  expected=$(printf '%s\n' "$@" | sed 's/ *$//')
  wait_until screen_is "$name" "$expected" && return 0
  fail "the screen is not as expected (< expected, > shown):"
  diff <(echo "$expected") <(trimmed_screen_of "$name") | sed 's/^/    /'
  dump "$name"
  return 1
}

# X,Y from 0 and whether the cursor shows (1) or not (0).
expect_cursor() {
  wait_until cursor_is "$1" "$2" && return 0
  fail "cursor: expected $2, got $(cursor_of "$1")"
}

expect_exit() {
  if ! wait_until has_exited "$1"; then
    fail "$1 did not end"
    dump "$1"
    return 1
  fi
  local status
  status=$(cat "$work/$1.status")
  [ "$status" = "$2" ] || fail "exit status: expected $2, got $status"
}

send() {
  local name=$1
  shift
  tmx send-keys -t "$name" "$@"
}

type_text() { tmx send-keys -t "$1" -l "$2"; }

# The error report drops the keys typed during its pause, so a key is pressed again until the program ends.
press_until_exit() {
  local end=$((SECONDS + DEADLINE))
  while ! has_exited "$1" && ((SECONDS < end)); do
    send "$1" z
    local tries=10
    while ! has_exited "$1" && ((tries-- > 0)); do sleep 0.05; done
  done
}

# --- boards ----------------------------------------------------------------------------------------------

# $work/boards/NAME/BBS.EXE (drive D:, \NAME): noise, so that a stray write anywhere shows, with the stored
# line at the field; the original kept beside it as NAME.orig.
make_board() {
  local dir=$work/boards/$1
  mkdir -p "$dir"
  head -c 140000 /dev/urandom >"$dir/BBS.EXE"
  printf '%s' "${2:-$STORED}" | dd of="$dir/BBS.EXE" bs=1 seek=$FIELD_OFFSET conv=notrunc status=none
  cp "$dir/BBS.EXE" "$work/$1.orig"
  chown -R "$wine_owner" "$dir"
}

field_of() { dd if="$1" bs=1 skip=$FIELD_OFFSET count=27 status=none | od -An -c | tr -s ' '; }

# BBS.EXE of the board is its original with LINE at the field, and nothing else changed.
expect_field() {
  local expected=$work/$1.expected now=$work/boards/$1/BBS.EXE
  cp "$work/$1.orig" "$expected"
  printf '%s' "$2" | dd of="$expected" bs=1 seek=$FIELD_OFFSET conv=notrunc status=none
  cmp -s "$expected" "$now" && return 0
  fail "BBS.EXE of $1 is not its original with '$2' at the field" "the field now:$(field_of "$now")" \
    "bytes changed outside the field: $(cmp -l "$work/$1.orig" "$now" 2>&1 |
      awk -v first=$((FIELD_OFFSET + 1)) '$1 < first || $1 >= first + 27' | wc -l)"
}

expect_unchanged() {
  cmp -s "$work/$1.orig" "$work/boards/$1/BBS.EXE" || fail "BBS.EXE of $1 changed"
}
