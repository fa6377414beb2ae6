#!/usr/bin/env bash
# The real window size counts, not LINES and COLUMNS; while the window is
# too small a message stands in place of the screen, and the keys typed
# then do not reach the program.
set -u
tolkar=${1:?usage: window_size.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

box='Tolkar received an unknown command parameter'
e2e_start 90 30
keys "clear; LINES=10 COLUMNS=40 $tolkar //go; echo exit=\$?" Enter
wait_for "$box"

resize 60 20
wait_for 'Tolkar needs a terminal of at least 80 x 25 characters; this'
wait_for 'one has 60 x 20.'
screen | grep -qF "$box" && fail "the box still shows beside the message"
# Esc would end the box, Enter too; neither reaches the program unseen.
keys Escape
keys Enter
sleep 0.5

resize 90 30
wait_for "$box"
screen | grep -qF 'needs a terminal' && fail "the message stays after the window grew"
screen | grep -qF 'exit=' && fail "the program ended on a key typed while its screen was hidden"
keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "LINES/COLUMNS ignored; keys held while the too-small message shows"
exit $status
