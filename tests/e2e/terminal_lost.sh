#!/usr/bin/env bash
# The terminal goes away (its window is closed) while SIGHUP is ignored, as
# under nohup or trap '' HUP: the program notices the lost input in every
# wait, those with a time-out too, and ends at once: on the menu, whose
# waits are timed, and in the printer-wait window, which polls.
set -u
tolkar=${1:?usage: terminal_lost.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_worked_example "$tolkar"
e2e_long_manual "$program/MANUAL.DOC"

e2e_start 90 30
# The program runs in window "lost", whose closing takes its terminal away;
# says whether it has ended within 10 s of that by the clock (it polls on
# for good otherwise; it ends in tens of milliseconds, but a shared CI
# machine has been seen to take over 3 s).
lost() {
  local shows=$1 arguments=$2 first_key=${3:-}
  rm -f "$e2e_scratch/pid"
  e2e_window lost "TOLKAR_PRINT_COMMAND='sleep 60; cat >/dev/null'"
  # The window's shell becomes the program: no parent of the program ends
  # with the terminal. (Under LeakSanitizer an ending parent can make the
  # program hang at its end: the SIGCONT sent to the orphaned process group
  # undoes the stop of its leak check's ptrace.)
  e2e_target=$e2e_pane:lost keys "trap '' HUP; exec $(e2e_recorded) '$program/tolkar' $arguments" Enter
  if [ -n "$first_key" ]; then
    e2e_target=$e2e_pane:lost e2e_wait_for "Do you want to print"
    e2e_target=$e2e_pane:lost keys "$first_key"
  fi
  e2e_target=$e2e_pane:lost e2e_wait_for "$shows"
  local pid
  pid=$(program_pid)
  t kill-window -t "$e2e_pane:lost"
  local deadline=$((${EPOCHREALTIME/./} + 10000000))
  while ((${EPOCHREALTIME/./} < deadline)); do
    state=$(ps -o stat= -p "$pid" 2>/dev/null)
    [ -z "$state" ] || [ "${state#Z}" != "$state" ] && return 0
    sleep 0.02
  done
  kill -KILL "$pid" 2>/dev/null
  return 1
}

lost 'Main Menu' /go || fail "on the menu, the program went on after its terminal had gone"
lost '(Waiting for printer)' '' y || fail "in the printer-wait window, the program went on after its terminal had gone"
[ $status -eq 0 ] && echo "terminal lost with SIGHUP ignored: the program ends on the menu and in the printer-wait window"
exit $status
