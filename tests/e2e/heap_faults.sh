#!/usr/bin/env bash
# Short of memory in a real terminal: a run that opens a submenu, goes back
# and leaves, once with every heap request from the first on failing, once
# from the second on, and so on past the run's last request (the test build
# of the program, tolkar_faults, takes the count from its environment).
# Every run ends with exit status 0 and gives the terminal back as it found
# it: line editing and echo on, the cursor shown, the shell's own screen.
# The runs share out over a few windows of the tmux session, each its own
# terminal with its own shell, and go side by side.
set -u
tolkar=${1:?usage: heap_faults.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
faults=${TOLKAR_BUILD_DIR:?}/tolkar_faults
[ -x "$faults" ] || { echo "no $faults"; exit 1; }

mkdir -p "$e2e_scratch/menus"
e2e_menu "$e2e_scratch/menus/TOLKAR.TXT" 'Short Of Memory' 'Sub,Opens a submenu' 'Other' '' '^sub.txt' '' 'echo other'
e2e_menu "$e2e_scratch/menus/SUB.TXT" 'The Submenu' 'Inside,A submenu item' '' 'echo inside'

e2e_start 90 30 "TOLKAR_DIR=$e2e_scratch/menus"
# One run: into the submenu, back, out; Esc again until the program ends
# (short of memory the way may take other keys). Then the terminal's state.
# The line the run ends with names its count, so that no earlier run's end
# is taken for it.
run() {
  local ended="^exit=.*end $1\$" try
  local state="\$(stty -a | grep -o -- '-icanon\|-echo ' | tr -d '\n')"
  # An Escape sent as the last run ended reached the shell: the interrupt
  # character drops whatever it began (a key prefix, a completion's question).
  keys C-c
  keys "clear; TOLKAR_TEST_HEAP_FAILS_AFTER=$1 TOLKAR_TEST_HEAP_REPORT=$e2e_scratch/requests.$1 $faults /go; echo \"exit=\$? ${state}end $1\"" Enter
  # The program has the terminal (its own screen) and shows its menu (the
  # screen settles), or has already ended.
  for ((try = 0; try < 100; ++try)); do
    pane_state_is '#{alternate_on}' 1 && break
    line_shows "$ended" && break
    sleep 0.02
  done
  e2e_settled
  keys_taken Enter
  keys_taken Escape
  # Once the program has left its screen it reads no more keys: an Escape
  # then would reach the shell.
  for ((try = 0; try < 10; ++try)); do
    line_shows "$ended" && break
    pane_state_is '#{alternate_on}' 1 || break
    keys_taken Escape
  done
  wait_for_line "$ended"
  line_shows "^exit=0 end $1\$" || fail "heap failing after $1 requests: $(screen | grep "$ended")"
  pane_state_is '#{alternate_on} #{cursor_flag}' "0 1" \
    || fail "heap failing after $1 requests: the terminal's own screen or its cursor did not come back"
}

run 1000000  # no failure: how many requests the run makes
requests=$(cat "$e2e_scratch/requests.1000000")
[ "$requests" -gt 0 ] || fail "the run made no heap request"
# Window w takes the counts w, w + windows, ...; each gives its status.
windows=4
workers=()
for w in $(seq 0 $((windows - 1))); do
  e2e_window "runs$w" "TOLKAR_DIR=$e2e_scratch/menus"
  (
    e2e_driver
    e2e_target=$e2e_pane:runs$w
    for after in $(seq "$w" "$windows" "$requests"); do run "$after"; done
    exit $status
  ) &
  workers+=($!)
done
for worker in "${workers[@]}"; do wait "$worker" || status=1; done

[ $status -eq 0 ] && echo "short of memory after each of $requests requests: exit 0, the terminal given back"
exit $status
