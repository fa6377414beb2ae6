#!/usr/bin/env bash
# The terminal's interrupt and suspend characters do what they do in every
# program. At 70 x 20 the message says what to do; Ctrl-C ends the program
# by SIGINT (status 130) with the terminal's modes as before; Ctrl-Z stops
# it, and fg in a window of 80 x 25 brings the menu back. On the menu,
# Ctrl-C ends it with nothing handed off. A changed interrupt character
# (stty intr ^X) is the one named and the one that works; Ctrl-C is then a
# key like any other.
set -u
tolkar=${1:?usage: interrupt_suspend.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_worked_example "$tolkar"
# The program runs under sh with job control (see e2e_job_script): the
# interrupt that ends it leaves the script, and the modes are compared with
# the ones of the test's start.
e2e_job_script
run() { keys "clear; sh '$e2e_scratch/run.sh' \"\$modes\" '$e2e_scratch' '$program/tolkar' /go $1" Enter; }
message='70 x 20. Make the window at least 80 x 24, or press Ctrl-C to quit.'

e2e_start 70 20
keys 'modes=$(stty -g); clear' Enter
run INT
wait_for "$message"
screen | grep -qF 'Tolkar needs a terminal of at least 80 x 24 characters; this one has' ||
  fail "the message's first line: $(row 1)"
keys C-c
wait_for 'INT-status='
screen | grep -qxF 'INT-status=130 modes-same' ||
  fail "Ctrl-C did not end the program by SIGINT with the modes as before: $(screen | grep -F 'INT-status=')"
screen | grep -qF 'needs a terminal' && fail "the message is still on the terminal after Ctrl-C"

run STOP
wait_for "$message"
keys C-z
wait_for 'STOP-status='
screen | grep -qxF 'STOP-status=148 modes-same' ||
  fail "Ctrl-Z did not stop the program with the modes as before: $(screen | grep -F 'STOP-status=')"
resize 80 25
keys Enter
wait_for 'Main Menu'
row_becomes 25 "      Select with ↑ ↓ arrow keys, then <Enter> to proceed or <Esc> to exit" ||
  { fail "after fg at 80 x 25 the menu is not whole: $(row 25)"; screen; }
keys Escape
wait_for 'fg-status='
screen | grep -qxF 'fg-status=0 modes-same' || fail "after fg: $(screen | grep -F 'fg-status=')"

# On the menu, with an item chosen by its bar: Ctrl-C hands nothing off.
run INT
wait_for 'Main Menu'
keys C-c
wait_for 'INT-status='
screen | grep -qxF 'INT-status=130 modes-same' || fail "Ctrl-C on the menu: $(screen | grep -F 'INT-status=')"
[ -e "$program/TOLKAR\$\$.BAT" ] && fail "Ctrl-C on the menu wrote the batch file"
screen | grep -qxF 'word' && fail "Ctrl-C on the menu ran the block"

# Another interrupt character: named, and working; Ctrl-C a key.
keys 'stty intr ^X; modes=$(stty -g); clear' Enter
resize 70 20
run INT
wait_for 'or press Ctrl-X to quit.'
resize 80 25
wait_for 'Main Menu'
keys C-c
sleep 0.3
screen | grep -qF 'INT-status=' && fail "Ctrl-C ended the program although the interrupt character is Ctrl-X"
keys C-x
wait_for 'INT-status='
screen | grep -qxF 'INT-status=130 modes-same' || fail "Ctrl-X as the interrupt: $(screen | grep -F 'INT-status=')"
keys 'stty intr ^C' Enter

[ $status -eq 0 ] && echo "the interrupt and suspend characters: message, Ctrl-C 130, Ctrl-Z and fg, stty intr"
exit $status
