#!/usr/bin/env bash
# The mouse in a real terminal, its reports (SGR) written to the program's
# input as the terminal writes them: a click moves the bar, a second click
# on it chooses (the block runs), the wheel moves the bar, a right click
# goes back and quits; a click answers the Yes/No prompt and closes a
# waiting message box. The terminal's mouse reports are on while the
# program runs and off after each kind of end (Esc, a signal, Ctrl-C, a
# stop and fg, the hand-off to the shell); TOLKAR_MOUSE=off and a terminal without
# mouse reports leave them off throughout. On a terminal of 90 x 30, where
# the screen stands centred, and on one of 80 x 24.
set -u
tolkar=${1:?usage: mouse.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_worked_example "$tolkar"
e2e_menu "$program/UTIL.TXT" 'Utilities' 'Disk check' 'Backup' '' 'echo check' '' 'echo backup'

# The pane's mouse modes as tmux keeps them: any, standard, SGR ("111": on).
mouse_modes() { pane_state '#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}'; }
modes_become() {
  for _ in $(seq 250); do
    [ "$(mouse_modes)" = "$1" ] && return 0
    sleep 0.02
  done
  return 1
}
# A press and release of BUTTON (0 left, 2 right) on the cell at COLUMN,
# LINE of the terminal; the wheel: 64 away from the user, 65 toward.
click_reports() { printf '\e[<%s;%s;%sM\e[<%s;%s;%sm' "${3:-0}" "$1" "$2" "${3:-0}" "$1" "$2"; }
click() { keys_taken -l "$(click_reports "$@")"; }
wheel() { keys_taken -l $'\e[<'"$1;40;12M"; }
# The cell of a text's second character (on the bar, not its blank).
at() { local place; read -r -a place <<<"$(find_text "$1")"; echo "$((place[0] + 1)) ${place[1]}"; }
bar_on() { check_cells "$1" "the bar|$2|1|c248 c124"; }

e2e_start 90 30
keys "clear; '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
modes_become 111 || fail "the mouse reports are not on while the menus run: $(mouse_modes)"
# shellcheck disable=SC2046
click $(at Spreadsheet)
bar_on "a click on Spreadsheet" Spreadsheet
wheel 65
bar_on "the wheel toward the user" Utilities
wheel 64
bar_on "the wheel away from the user" Spreadsheet
# shellcheck disable=SC2046
click $(at Utilities)
bar_on "a click on Utilities" Utilities
# shellcheck disable=SC2046
click $(at Utilities)
wait_for 'Disk check'
click 1 1 2
for _ in $(seq 100); do screen | grep -q 'Disk check' || break; sleep 0.02; done
screen | grep -q 'Disk check' && fail "a right click did not leave the submenu"
click 1 1 2
wait_for 'exit=0'
modes_become 000 || fail "the mouse reports are still on after a right click ended the menus: $(mouse_modes)"

# Two clicks choose; the block runs after the hand-off, in a shell that
# gets no mouse reports.
keys "clear; '$program/tolkar' /go" Enter
wait_for 'Main Menu'
# shellcheck disable=SC2046
click $(at Spreadsheet)
# shellcheck disable=SC2046
click $(at Spreadsheet)
wait_for 'calc'
modes_become 000 || fail "the mouse reports are still on after the hand-off: $(mouse_modes)"

# The Yes/No prompt of the help screen: a click on No answers it.
keys "clear; '$program/tolkar'; echo exit=\$?" Enter
wait_for 'Mini-Manual'
modes_become 111 || fail "the mouse reports are not on at the Yes/No prompt: $(mouse_modes)"
read -r -a place <<<"$(find_text 'Yes   No')"
click $((place[0] + 6)) "${place[1]}"
wait_for 'exit=0'
screen | grep -q 'To start' || fail "a click on No did not lead to the help screen"
modes_become 000 || fail "the mouse reports are still on after the help screen: $(mouse_modes)"

# A waiting message box: a click closes it.
keys "clear; '$program/tolkar' /nonsense; echo exit=\$?" Enter
wait_for 'Please try again.'
click 40 14
wait_for 'exit=0'
modes_become 000 || fail "the mouse reports are still on after the message box: $(mouse_modes)"

# A signal, and a stop with fg.
rm -f "$e2e_scratch/pid"
keys "clear; $(e2e_recorded) '$program/tolkar' /go" Enter
wait_for 'Main Menu'
pid=$(program_pid)
modes_become 111 || fail "the mouse reports are not on: $(mouse_modes)"
keys C-z
wait_for 'Stopped'
modes_become 000 || fail "the mouse reports are still on while the program is stopped: $(mouse_modes)"
keys 'fg' Enter
wait_for 'Main Menu'
modes_become 111 || fail "the mouse reports are not on again after fg: $(mouse_modes)"
kill -TERM "$pid"
wait_for 'Terminated'
modes_become 000 || fail "the mouse reports are still on after SIGTERM: $(mouse_modes)"
# (The shell drops the rest of a command line that Ctrl-C interrupted.)
keys "clear; '$program/tolkar' /go" Enter
wait_for 'Main Menu'
modes_become 111 || fail "the mouse reports are not on: $(mouse_modes)"
keys C-c
for _ in $(seq 250); do screen | grep -q 'Main Menu' || break; sleep 0.02; done
screen | grep -q 'Main Menu' && fail "Ctrl-C did not end the program"
modes_become 000 || fail "the mouse reports are still on after Ctrl-C: $(mouse_modes)"

# TOLKAR_MOUSE=off, and a terminal whose description has no mouse.
for setting in "TOLKAR_MOUSE=off" "TERM=vt100"; do
  keys "clear; env $setting '$program/tolkar' /go; echo exit=\$?" Enter
  wait_for 'Main Menu'
  e2e_settled
  [ "$(mouse_modes)" = 000 ] || fail "$setting: the mouse reports are on: $(mouse_modes)"
  # A click's reports, which the program did not ask for, before the Esc
  # that ends it (nothing to wait for between: they change nothing).
  # shellcheck disable=SC2046
  keys -l "$(click_reports $(at Utilities))"
  keys Escape
  wait_for 'exit=0'
  [ "$(mouse_modes)" = 000 ] || fail "$setting: the mouse reports are on after the end: $(mouse_modes)"
done

# At 80 x 24 the screen is the whole terminal: a click counts where it is.
resize 80 24
keys "clear; '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
# shellcheck disable=SC2046
click $(at Utilities)
bar_on "a click on Utilities at 80 x 24" Utilities
click 80 24 2
wait_for 'exit=0'

[ $status -eq 0 ] && echo "the mouse: clicks, wheel and right clicks as the keys; reports off at every end and where turned off"
exit $status
