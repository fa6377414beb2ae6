# Shared pieces of the DOSBox tests: a directory mounted as drive C: with
# TOLKAR.COM and the helpers in it, a headless DOSBox run with a time limit,
# and the comparison with the virtual PC (tolkar_replay).
#
# Source it with the DOS build directory as $1. Then put menu files into
# $drive, run the program with dos_run and compare with replay_compare.
# Everything is removed when the test's shell exits.
#
# Several runs can share one DOSBox session, each a case of its own with
# its own drive C: (DOSBox mounts each case's directory as C: in turn, so
# that every file keeps its name) and its checks reported under its name:
#   dos_case NAME              a new case; $drive is its drive C:
#   dos_queue TAIL KEY...      its run, as dos_run makes it (dos_queue_handoff,
#                              dos_queue_lines likewise)
#   dos_session || exit 1      one DOSBox session for every run queued
#   dos_check NAME FUNCTION    FUNCTION's checks on case NAME (they set
#                              status=1 on a failure, as a script's do)
#   dos_verdict                0 when every case checked passed
# Between two runs KEYFEED REMOVE takes the first run's KEYFEED out again.

dos_build=${1:?usage: $0 DOS-BUILD-DIRECTORY}
replay=${TOLKAR_REPLAY:?TOLKAR_REPLAY names the tolkar_replay program}
command -v dosbox >/dev/null || { echo "dosbox is not installed (tools/install-deps)"; exit 1; }

dos_scratch=$(mktemp -d "${TMPDIR:-/tmp}/tolkar-dosbox-XXXXXX")
trap 'rm -rf "$dos_scratch"' EXIT
mkdir -p "$dos_scratch/home"
dos_limit=${DOSBOX_TIME_LIMIT:-60}
# DOSBox without its start-up logo (tests/dosbox/quick_start.cpp), where the
# build gives the library: a copy that DOSBox may read as nobody.
dos_preload=
if [ -n "${DOSBOX_QUICK_START:-}" ]; then
  dos_preload=$dos_scratch/quick_start.so
  cp "$DOSBOX_QUICK_START" "$dos_preload"
fi
dos_machine=svga_s3  # one for the whole session

# The options of a run (see dos_run), set anew by dos_case.
dos_reset_options() {
  dos_program='C:\TOLKAR'  # as the program is started
  dos_eat=
  dos_banner=
  dos_refusing_printer=
  dos_mouse=
}

# What each case queued for the session: its directory, the options of its
# run and its autoexec lines, in the order queued.
declare -A dos_case_dir dos_case_options dos_case_lines dos_case_handoff
dos_queued=()
dos_failed=()
dos_case_name=

# A new case NAME: $drive (drive C: in DOSBox) with the program and the
# helpers in it, $before (drive C: as it was before the session, for the
# virtual PC), $records, and the options of a run as they start.
dos_case() {
  dos_case_name=$1
  local dir=$dos_scratch/$1
  [ -z "${dos_case_dir[$1]+set}" ] || { echo "case $1 is there already"; exit 1; }
  dos_case_dir[$1]=$dir
  drive=$dir/c
  before=$dir/before
  records=$drive/SCREENS.BIN
  mkdir -p "$drive"
  cp "$dos_build/TOLKAR.COM" "$dos_build/KEYFEED.COM" "$dos_build/PROBE.COM" "$dos_build/PRNFILE.COM" "$drive/"
  dos_reset_options
}
dos_case run  # the case of a script with a single run

# Case NAME's directory and options, as it queued its run.
dos_select() {
  local dir=${dos_case_dir[$1]:?no case $1}
  dos_case_name=$1
  drive=$dir/c
  before=$dir/before
  records=$drive/SCREENS.BIN
  eval "${dos_case_options[$1]}"
}

# Moves TOLKAR.COM into directory DIR of drive C: (created).
dos_place_program() {
  mkdir -p "$drive/$1"
  mv "$drive/TOLKAR.COM" "$drive/$1/TOLKAR.COM"
  dos_program="C:\\$1\\TOLKAR"
}

# Queues the autoexec lines of the current case's run, which DOSBox runs
# with its directory mounted as C:, current, and echo off. With --handoff
# the run ends with a program that hands keys to DOSBox's own interpreter:
# it must be the session's last.
# dos_queue_lines [--handoff] LINE...
dos_queue_lines() {
  local handoff=
  if [ "$1" = --handoff ]; then handoff=1; shift; fi
  if [ ${#dos_queued[@]} -gt 0 ]; then
    local last=${dos_queued[-1]}
    [ -z "${dos_case_handoff[$last]}" ] || { echo "case $dos_case_name comes after a hand-off"; exit 1; }
    # PRNFILE changes the interpreter's standard printer for good.
    [[ ${dos_case_options[$last]} != *dos_refusing_printer=1* ]] \
      || { echo "case $dos_case_name comes after a refusing printer"; exit 1; }
  fi
  [ -z "${dos_case_lines[$dos_case_name]+set}" ] || { echo "case $dos_case_name has its run already"; exit 1; }
  dos_case_lines[$dos_case_name]=$(printf '%s\n' "$@")
  dos_case_handoff[$dos_case_name]=$handoff
  dos_case_options[$dos_case_name]=$(declare -p dos_program dos_eat dos_banner dos_refusing_printer dos_mouse \
    | sed 's/^declare -- //')
  dos_queued+=("$dos_case_name")
}

# Runs DOSBox headless once for every run queued, in turn. A session that
# takes longer than $dos_limit seconds is stopped and fails the test. Root
# runs DOSBox as nobody, so that file permissions hold in DOSBox as they
# would for a user.
dos_session() {
  local conf=$dos_scratch/dosbox.conf name dir first=1 i
  [ ${#dos_queued[@]} -gt 0 ] || { echo "no run queued for the session"; return 1; }
  {
    printf '[sdl]\nfullscreen=false\n[dosbox]\nmachine=%s\nmemsize=4\n' "$dos_machine"
    printf '[cpu]\ncore=normal\ncycles=fixed 20000\n[mixer]\nnosound=true\n'
    printf '[speaker]\npcspeaker=false\n[autoexec]\n@echo off\n'
    for i in "${!dos_queued[@]}"; do
      name=${dos_queued[$i]}
      dir=${dos_case_dir[$name]}
      rm -f "$dir/c/SCREENS.BIN" "$dir/c/EXITCODE.TXT" "$dir/c/KEYFEED.TXT"
      rm -rf "$dir/before"
      cp -a "$dir/c" "$dir/before"
      [ -n "$first" ] || printf 'z:\nmount -u c > NUL\n'
      first=
      printf 'mount c "%s" > NUL\nc:\ncls\n' "$dir/c"
      printf '%s\n' "${dos_case_lines[$name]}"
      if [ $((i + 1)) -lt ${#dos_queued[@]} ]; then
        printf 'C:\\KEYFEED REMOVE > NUL\nif errorlevel 1 echo KEYFEED stayed > C:\\KEYFEED.TXT\n'
      fi
    done
    [ -n "${dos_case_handoff[$name]}" ] || printf 'exit\n'
  } > "$conf"
  local queued=("${dos_queued[@]}")
  dos_queued=()
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    # Directories and the files the owner may write become everyone's; a
    # read-only file stays read-only.
    find "$dos_scratch" -type d -exec chmod a+rwx {} +
    find "$dos_scratch" -type f -perm -u+w -exec chmod a+rw {} +
    find "$dos_scratch" -type f -exec chmod a+r {} +
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  local start end status
  start=$(date +%s%N)
  LD_PRELOAD=$dos_preload SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$dos_scratch/home \
    timeout "$dos_limit" "${as_user[@]}" dosbox -conf "$conf" -noconsole \
    > "$dos_scratch/dosbox.log" 2>&1
  status=$?
  end=$(date +%s%N)
  echo "DOSBox session of ${#queued[@]} run(s): $(( (end - start) / 1000000 )) ms"
  if [ $status -eq 124 ]; then
    echo "DOSBox did not finish within $dos_limit s: the program hung or waited for a key"
    return 1
  fi
  [ $status -eq 0 ] || { echo "DOSBox failed ($status)"; cat "$dos_scratch/dosbox.log"; return 1; }
  for name in "${queued[@]}"; do
    [ ! -s "${dos_case_dir[$name]}/c/KEYFEED.TXT" ] \
      || { echo "case $name: KEYFEED REMOVE found no KEYFEED to take out after the run"; return 1; }
  done
  dos_select "${queued[-1]}"
}

# Runs FUNCTION's checks on case NAME, under its name; a failure (status=1)
# is the case's and goes into dos_verdict.
# dos_check NAME FUNCTION [ARG...]
dos_check() {
  local name=$1 status=0
  shift
  dos_select "$name"
  echo "case $name:"
  "$@"
  [ $status -eq 0 ] || dos_failed+=("$name")
}

# The exit status of a script of cases: 1 when a case failed (named).
dos_verdict() {
  [ ${#dos_failed[@]} -eq 0 ] || { echo "failed: ${dos_failed[*]}"; return 1; }
}

# Gives KEYFEED the keys to type (hexadecimal keystroke words).
dos_keys() { printf '%s\r\n' "$@" > "$drive/KEYS.TXT"; }

# The program run as a user would: the screen holds a line of text, KEYFEED
# types the keys (hexadecimal keystroke words) at the program's waits, then
# TOLKAR ($dos_program) runs with the command tail, and PROBE records the
# machine after it.
# A nonzero exit code writes EXITCODE.TXT (DOSBox's interpreter creates the
# file of a redirection even when the IF is false: it stays empty then).
# dos_run TAIL KEY...
# With dos_eat=EAT, KEYFEED takes every DOS memory block left at the first
# wait (replay_compare then passes --eat).
# With dos_banner=BANNER, the first key ends a menu's banner at once, so
# that the run does not sit through its five seconds; the first record is
# then the banner (replay_compare passes --banner).
# With dos_refusing_printer=1, PRNFILE first makes a read-only file the
# standard printer: it says ready and refuses every write (replay_compare
# passes --refusing-printer). Such a run is the last of its session.
# With dos_mouse=MOUSE, KEYFEED leaves DOSBox's mouse driver to the program
# and the keys may hold clicks, Lcol,row and Rcol,row (replay_compare
# passes --mouse); without it the program finds no mouse driver.
dos_queue() {
  local tail=$1 printer=()
  shift
  dos_keys "$@"
  if [ -n "$dos_refusing_printer" ]; then
    : >"$drive/REFUSE.TXT"
    printer=("PRNFILE C:\\REFUSE.TXT")
  fi
  dos_queue_lines "echo Before the program started." "${printer[@]}" \
    "KEYFEED C:\\SCREENS.BIN C:\\KEYS.TXT $dos_eat $dos_banner $dos_mouse" \
    "$dos_program $tail" "if errorlevel 1 echo not 0 > C:\\EXITCODE.TXT" "PROBE C:\\SCREENS.BIN"
}
dos_run() { dos_queue "$@" && dos_session; }

# The same for a program that hands a batch file to the command interpreter:
# TOLKAR is the last line, so that DOSBox's own interpreter reads what the
# program left in the keyboard buffer once the start-up lines are done.
# dos_run_handoff TAIL KEY...
dos_queue_handoff() {
  local tail=$1
  shift
  dos_keys "$@"
  dos_queue_lines --handoff "echo Before the program started." \
    "KEYFEED C:\\SCREENS.BIN C:\\KEYS.TXT $dos_banner $dos_mouse" "$dos_program $tail"
}
dos_run_handoff() { dos_queue_handoff "$@" && dos_session; }

# The autoexec lines given, alone in a session.
# dos_run_lines [--handoff] LINE...
dos_run_lines() { dos_queue_lines "$@" && dos_session; }

# Runs the program on the virtual PC from the drive as it was before the
# DOSBox run and compares every record. --end compares the machine after
# the program as well (dos_run records it; dos_run_handoff does not).
# replay_compare [--end] TAIL KEY...
replay_compare() {
  local options=()
  [ "$dos_machine" = hercules ] && options+=(--mono)
  [ -n "$dos_eat" ] && options+=(--eat)
  [ -n "$dos_banner" ] && options+=(--banner)
  [ -n "$dos_refusing_printer" ] && options+=(--refusing-printer)
  [ -n "$dos_mouse" ] && options+=(--mouse)
  if [ "${1:-}" = --end ]; then options+=(--end); shift; fi
  "$replay" "${options[@]}" --program "$dos_program.COM" "$records" "$before" "$@"
}

# Fails when the program ended with an exit code other than 0.
expect_exit_code_0() {
  [ ! -s "$drive/EXITCODE.TXT" ] || { echo "the program's exit code was not 0"; return 1; }
}

# Row N (1-based) of the screen in record K (0: the machine before the
# program), trailing blanks removed.
record_row() { "$replay" --show "$records" "$1" | sed -n "${2}p"; }
# The cell at COL, ROW (1-based) in record K, in hexadecimal.
record_cell() { "$replay" --cell "$records" "$1" "$2" "$3"; }
# DAC register REG (hexadecimal) in record K: red,green,blue.
record_dac() { "$replay" --dac "$records" "$1" "$2"; }
# The number of keystrokes waiting in the BIOS ring in record K.
record_waiting() { "$replay" --waiting "$records" "$1"; }
# Succeeds when records K and L show the same screen and cursor (but for
# the cells named, COL ROW...).
records_same() { "$replay" --same "$records" "$@"; }
