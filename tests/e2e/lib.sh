# Shared pieces of the real-terminal tests: a private tmux server, a pane
# running a clean shell, and waits on what the pane shows. The tmux
# commands go through one control-mode client of the test's shell
# (driver.pl), which also wakes the waits when the pane has output: no tmux
# client process a command, no look again every few milliseconds.
#
# Source it, then call e2e_start [columns] [rows] [environment...].
# Everything is torn down when the test's shell exits.

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

e2e_socket=$(mktemp -u "${TMPDIR:-/tmp}/tolkar-e2e-XXXXXX")
e2e_pane=e2e
t() { tmux -S "$e2e_socket" "$@"; }
e2e_cleanup() {
  t kill-server >/dev/null 2>&1
  if [ -n "${e2e_driver_pid:-}" ]; then
    exec {e2e_to_driver}>&- {e2e_from_driver}<&-
    wait "$e2e_driver_pid" 2>/dev/null
  fi
  rm -f "$e2e_socket"
  [ -n "${e2e_scratch:-}" ] && rm -rf "$e2e_scratch"
}
trap e2e_cleanup EXIT

# A scratch directory, removed at the end.
e2e_scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolkar-e2e-dir-XXXXXX")

# The command of a clean shell: bash with an empty environment but for
# TERM, HOME, PATH and the NAME=VALUE words given.
e2e_shell() {
  printf '%s' "env -i TERM=${E2E_TERM:-xterm-256color} HOME=${E2E_HOME:-$e2e_scratch} PATH=/usr/bin:/bin $* bash --norc --noprofile"
}
# Sets the prompt "$ " of the shell in the target pane and waits for it.
e2e_shell_ready() {
  e2e_t send-keys -t "${e2e_target:-$e2e_pane}" 'PS1="$ "; clear; echo e2e-shell-ready' Enter
  wait_for_line '^e2e-shell-ready$'
}
# The panes (tmux targets) whose shell has no clear on its PATH (set with
# a PATH=... word).
declare -A e2e_no_clear=()
e2e_note_path() {
  local target=$1 word
  shift
  for word in "$@"; do
    case $word in PATH=*) PATH=${word#PATH=} command -v clear >/dev/null || e2e_no_clear[$target]=1 ;; esac
  done
}

# Starts a clean shell (e2e_shell, with the NAME=VALUE words given) in a
# pane of the given size, and this shell's driver.
e2e_start() {
  local columns=${1:-90} rows=${2:-30}
  shift 2 2>/dev/null || shift $#
  t new-session -d -s "$e2e_pane" -x "$columns" -y "$rows" "$(e2e_shell "$@")"
  e2e_note_path "$e2e_pane" "$@"
  e2e_driver
  e2e_shell_ready
}

# Starts the driver (driver.pl) of this shell: one tmux control-mode client
# through which the functions below run their tmux commands and wait on the
# pane's output. A subshell that runs beside the test's own shell (cmd &)
# calls it first to have one of its own; other subshells share their
# parent's, which waits for them.
e2e_driver() {
  local base=$e2e_scratch/driver.$BASHPID
  mkfifo "$base.in" "$base.out"
  perl "$e2e_lib_dir/driver.pl" "$e2e_socket" "$e2e_pane" "$base.text" <"$base.in" >"$base.out" &
  e2e_driver_pid=$!
  exec {e2e_to_driver}>"$base.in" {e2e_from_driver}<"$base.out"
  e2e_driver_text=$base.text
}
e2e_lib_dir=${BASH_SOURCE[0]%/*}
[ "$e2e_lib_dir" = "${BASH_SOURCE[0]}" ] && e2e_lib_dir=.
[[ $e2e_lib_dir = /* ]] || e2e_lib_dir=$PWD/$e2e_lib_dir
# e2e_request VERB FIELD...: the driver's answer is its status; the output
# of a command is in $e2e_driver_text.
e2e_request() {
  local IFS=$'\x1f' answer
  printf '%s\n' "$*" >&"$e2e_to_driver"
  read -r answer <&"$e2e_from_driver" || { echo "the test's tmux driver has gone" >&2; exit 1; }
  return "$answer"
}
# Prints the output of the driver's last command.
e2e_request_output() {
  local lines
  mapfile -t lines <"$e2e_driver_text"
  local last=${lines[-1]}
  unset 'lines[-1]'
  [ ${#lines[@]} -gt 0 ] && printf '%s\n' "${lines[@]}"
  [ "$last" = . ] || printf '%s' "${last%.}"
}
# Runs a tmux command through the driver (or a client of its own before
# the driver starts), as t does.
e2e_t() {
  if [ -z "${e2e_to_driver:-}" ]; then t "$@"; return; fi
  local status=0
  e2e_request run "$@" || status=$?
  if [ $status -eq 0 ]; then e2e_request_output; else e2e_request_output >&2; fi
  return $status
}

# Opens window NAME of the session, in its size, with the same clean shell
# as e2e_start (and the NAME=VALUE words given) but no history file, which
# a shell killed at the end would write while the scratch directory goes.
# It is reached with e2e_target=$e2e_pane:NAME.
e2e_window() {
  local name=$1
  shift
  e2e_t new-window -d -t "$e2e_pane" -n "$name" "$(e2e_shell HISTFILE=/dev/null "$@")"
  e2e_note_path "$e2e_pane:$name" "$@"
  e2e_target=$e2e_pane:$name e2e_shell_ready
}

# The pane's text; with -e, with its colours as escape sequences. Another
# window of the session is reached with e2e_target=<session>:<window>.
screen() { e2e_t capture-pane -t "${e2e_target:-$e2e_pane}" -p "$@"; }
# Types keys into the pane, as tmux send-keys takes them. A command line
# for the shell that clears the screen first (clear; ...) and Enter: once
# the screen is clear, so that no wait after it takes what it showed before
# for the command's own output.
keys() {
  local target=${e2e_target:-$e2e_pane}
  if [ $# -eq 2 ] && [ "$2" = Enter ] && [[ $1 =~ ^(.*;\ *)?clear(\ *;|$) ]] && [ -z "${e2e_no_clear[$target]:-}" ]; then
    e2e_request cleared "$target" "$@"
  else
    e2e_t send-keys -t "$target" "$@"
  fi
}
# What tmux knows of the pane, in its format: '#{cursor_flag}' is 1 while
# the cursor shows.
pane_state() { e2e_t display-message -p -t "${e2e_target:-$e2e_pane}" "$1"; }

# Waits up to 10 s for the pane to show the text; fails the test otherwise.
e2e_wait_for() {
  e2e_request wait 10000 "${e2e_target:-$e2e_pane}" has "$1" && return 0
  echo "the terminal never showed: $1"
  screen
  exit 1
}
wait_for() { e2e_wait_for "$@"; }
# Waits up to 10 s for a line of the pane to match the Perl regular
# expression (not the command line typed, where a text may show first);
# fails the test otherwise.
wait_for_line() {
  e2e_request wait 10000 "${e2e_target:-$e2e_pane}" line "$1" && return 0
  echo "the terminal never showed a line like: $1"
  screen
  exit 1
}
# Whether a line of the pane matches the Perl regular expression now (no
# process started: for loops that look often).
line_shows() { e2e_request wait 0 "${e2e_target:-$e2e_pane}" line "$1"; }
# Whether what tmux knows of the pane, in its format, is VALUE:
# pane_state_is FORMAT VALUE (no process started).
pane_state_is() {
  local answer=()
  e2e_request run display-message -p -t "${e2e_target:-$e2e_pane}" "$1" || return 1
  mapfile -t answer <"$e2e_driver_text"
  [ "${answer[0]}" = "$2" ]
}

# Waits up to MS milliseconds for the pane to show TEXT no more; false
# when it still does: text_goes MS TEXT.
text_goes() { e2e_request wait "$1" "${e2e_target:-$e2e_pane}" lacks "$2"; }

# Waits until the pane has had no output for N times 20 ms (3 unless
# given); at most 2 s.
e2e_settled() { e2e_request settle $((${1:-3} * 20)) "${e2e_target:-$e2e_pane}"; }

# Types keys, then waits until the pane shows something else than before
# and has had no output for 20 ms: the program has taken the keys. A key
# that changes nothing is given 2 s, which is no fault.
keys_taken() { e2e_request taken "${e2e_target:-$e2e_pane}" "$@"; }

# Sends signal NAME (WINCH, TERM, ...) to process PID and waits up to 5 s
# for the pane's next output, the program's answer; false when none comes.
signal_answered() { e2e_request signal 5000 "${e2e_target:-$e2e_pane}" "$1" "$2"; }

# Row N of the pane (1-based), trailing blanks removed.
row() {
  local lines line
  e2e_request run capture-pane -t "${e2e_target:-$e2e_pane}" -p || return 1
  mapfile -t lines <"$e2e_driver_text"
  line=${lines[$1 - 1]:-}
  [ "$1" -lt "${#lines[@]}" ] || line=
  printf '%s\n' "${line%"${line##*[! ]}"}"
}

# expect_rows FIRST LINE...: rows FIRST, FIRST + 1, ... read the lines
# (trailing blanks removed); each row that does not fails the test.
expect_rows() {
  local n=$1 line got
  shift
  for line in "$@"; do
    got=$(row $n)
    if [ "$got" != "$line" ]; then
      echo "row $n: got      '$got'"
      echo "row $n: expected '$line'"
      status=1
    fi
    n=$((n + 1))
  done
}

# Waits up to 5 s (or MS milliseconds) for row N to read exactly TEXT;
# false when it never does: row_becomes N TEXT [MS].
row_becomes() { e2e_request wait "${3:-5000}" "${e2e_target:-$e2e_pane}" row "$1" "$2"; }
# Waits up to 2 s for TEXT to show first at "column row", as find_text
# gives it; false when it does not: text_moves_to TEXT "COLUMN ROW".
text_moves_to() { e2e_request wait 2000 "${e2e_target:-$e2e_pane}" at "$1" "$2"; }

# The program's process id, once a command line typed into the pane ran it
# through e2e_recorded (which prints the words that start it and keeps its
# process id): keys "$(e2e_recorded) $tolkar //go" Enter.
e2e_recorded() { printf "sh -c 'echo \$\$ > %s/pid; exec \"\$0\" \"\$@\"'" "$e2e_scratch"; }
program_pid() {
  for _ in $(seq 250); do
    [ -s "$e2e_scratch/pid" ] && { cat "$e2e_scratch/pid"; return 0; }
    sleep 0.02
  done
  echo "the program never started" >&2
  exit 1
}

# Resizes the pane's window.
resize() { e2e_t resize-window -t "$e2e_pane" -x "$1" -y "$2"; }

# Fails the test (status 1 kept in $status) with a message.
status=0
fail() { echo "$*"; status=1; }

# Where a text first shows: "column row" (1-based), or nothing.
find_text() { e2e_request place "${e2e_target:-$e2e_pane}" "$1"; e2e_request_output; }

# The colours of the cell at column C, row R (1-based) as "foreground
# background" as they show (swapped where the cell is reversed), read from
# what the pane shows with its escape sequences; a colour is "#rrggbb",
# "cN" (colour number N) or "-" (the terminal's own); "none" off the screen.
cell_colours() { e2e_request colours "${e2e_target:-$e2e_pane}" "$1" "$2"; e2e_request_output; }

# What the pane shows as a person sees it: each cell's character and
# colours, a blank with its background only (its foreground does not show),
# blanks at the ends of rows kept.
visible_screen() { e2e_request visible "${e2e_target:-$e2e_pane}"; e2e_request_output; }

# Checks the colours of cells, each given as "what|text|offset|wanted": the
# cell `offset` characters after where `text` first shows has the colours
# `wanted` (as cell_colours gives them), within 5 s (the screen may still be
# on its way). The first argument names the case.
check_cells() {
  local label=$1 entry what text offset wanted got problem place try
  shift
  local entries=("$@") problems=()
  local target=${e2e_target:-$e2e_pane} answer=()
  for ((try = 0; try < 100; ++try)); do
    problems=()
    for entry in "${entries[@]}"; do
      IFS='|' read -r what text offset wanted <<<"$entry"
      e2e_request place "$target" "$text"
      mapfile -t answer <"$e2e_driver_text"
      read -r -a place <<<"${answer[0]}"
      if [ ${#place[@]} -ne 2 ]; then
        problems+=("$label: '$text' is not on the screen")
        continue
      fi
      e2e_request colours "$target" $((place[0] + offset)) "${place[1]}"
      mapfile -t answer <"$e2e_driver_text"
      got=${answer[0]}
      [ "$got" = "$wanted" ] || problems+=("$label: $what is '$got', not '$wanted'")
    done
    [ ${#problems[@]} -eq 0 ] && return 0
    sleep 0.05
  done
  for problem in "${problems[@]}"; do fail "$problem"; done
}

# Writes a menu file: each argument is one line, ended by CR LF.
e2e_menu() {
  local file=$1
  shift
  printf '%s\r\n' "$@" >"$file"
}

# A copy of the program in a directory of its own, $program, with the
# three-item "Main Menu" as its top menu (its third item opens UTIL.TXT).
e2e_worked_example() {
  program=$e2e_scratch/program
  mkdir -p "$program"
  cp "$1" "$program/tolkar"
  e2e_menu "$program/TOLKAR.TXT" 'Main Menu' 'Word processor,Edit letters and reports' \
    'Spreadsheet' 'Utilities,More tools' '' 'echo word' '' 'echo calc' '' '^util.txt'
}

# The environment settings (TERMINFO=... TERM=...) of a terminal of 16
# colours: xterm-256color's description cut down to 16, compiled into the
# scratch directory, since the 16-colour descriptions are not always
# installed.
e2e_sixteen_colours() {
  local dir=$e2e_scratch/terminfo
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    infocmp -x xterm-256color | sed -e 's/^xterm-256color|[^,]*,/xterm-16|xterm with 16 colours,/' \
      -e 's/colors#[0-9x]*/colors#16/; s/pairs#[0-9x]*/pairs#256/' >"$dir/xterm-16.src"
    tic -x -o "$dir" "$dir/xterm-16.src" >/dev/null 2>&1 || { echo "no 16-colour description could be made"; exit 1; }
  fi
  printf 'TERMINFO=%s TERM=xterm-16' "$dir"
}

# Starts `program` /go in a new pane as a user whose home,
# $e2e_scratch/home (in `home`), is empty; waits for the sample menu and
# checks that the samples of `source_dir` were copied into its
# ~/.config/tolkar. The program's stderr goes to $e2e_scratch/first.err,
# and exit=N follows its end.
e2e_first_run_in_empty_home() {
  local program=$1 source_dir=$2 columns=$3 lines=$4 sample
  home=$e2e_scratch/home
  mkdir -p "$home"
  E2E_HOME=$home e2e_start "$columns" "$lines" "SHELL=/bin/bash"
  keys "cd; clear; '$program' /go 2>'$e2e_scratch/first.err'; echo exit=\$?" Enter
  wait_for 'Tolkar Main Menu'
  wait_for 'Select with'
  for sample in "$source_dir"/samples/*; do
    cmp -s "$sample" "$home/.config/tolkar/${sample##*/}" || fail "not copied into $home/.config/tolkar: ${sample##*/}"
  done
}

# Writes a manual longer than a pipe holds (3,000 lines of 40 characters,
# about 123 KB) to `file`, for print commands that take little or nothing.
e2e_long_manual() {
  local i
  for i in $(seq 3000); do printf 'Line %-34s\r\n' "$i"; done >"$1"
}

# Writes $e2e_scratch/run.sh, which runs a program under sh with job
# control: sh leaves the terminal's modes as a job left them (bash puts its
# own back after a job that a signal ended or stopped, and so would hide a
# program that did not), and its trap on SIGINT keeps the interrupt that
# ends the program from ending the script too. Called as
#   sh $e2e_scratch/run.sh MODES SCRATCH PROGRAM PARAMETER CASE
# it runs PROGRAM PARAMETER with its process id in SCRATCH/pid (where
# program_pid finds it), then says CASE-status=N and whether the modes are
# MODES (`modes-same` or `modes-changed`); for the CASE STOP it then waits
# for a line typed, takes the program back with fg and says fg-status=N
# and the modes again.
e2e_job_script() {
  cat >"$e2e_scratch/run.sh" <<'SCRIPT'
set -m
trap : INT
modes=$1 scratch=$2 program=$3 parameter=$4 case=$5
same() { [ "$(stty -g)" = "$modes" ] && echo same || echo changed; }
sh -c 'echo $$ > "$0/pid"; exec "$1" "$2"' "$scratch" "$program" "$parameter"
echo "$case-status=$? modes-$(same)"
if [ "$case" = STOP ]; then
  read -r _
  fg >/dev/null
  echo "fg-status=$? modes-$(same)"
fi
SCRIPT
}
