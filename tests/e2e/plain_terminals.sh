#!/usr/bin/env bash
# Terminals without the xterm extras: every byte the program writes comes
# from the terminal's description (vt52 has no "ESC [" sequences at all);
# on vt100, which cannot hide its cursor, the cursor stands where the
# virtual cursor is, and what the terminal showed before the start is kept
# in its scroll-back, as it has no alternate screen.
set -u
tolkar=${1:?usage: plain_terminals.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
command -v script >/dev/null || { echo "script (util-linux) is not installed"; exit 1; }

box='Tolkar received an unknown command parameter'
e2e_start 80 25
# Only what the program does puts lines into the history.
t set -g scroll-on-clear off

keys "clear; TERM=vt52 script -q -c '$tolkar //go' $e2e_scratch/output; echo exit=\$?" Enter
wait_for "$box"
e2e_settled
keys Escape
wait_for 'exit=0'
# The typescript's first and last lines are script's own.
if sed '1d;$d' "$e2e_scratch/output" | grep -q $'\033\\['; then
  fail "vt52: the program wrote ESC [ sequences: $(sed '1d;$d' "$e2e_scratch/output" | grep -ao $'\033\\[[0-9;?]*.' | sort -u | tr '\n' ' ')"
fi

keys 'clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
keys "TERM=vt100 $tolkar //go; echo exit=\$?" Enter
wait_for "$box"
# The box leaves the (hidden) virtual cursor in the top left corner.
for _ in $(seq 50); do
  cursor=$(t display -p -t "$e2e_pane" '#{cursor_x},#{cursor_y}')
  [ "$cursor" = "0,0" ] && break
  sleep 0.1
done
[ "$cursor" = "0,0" ] || fail "vt100: the cursor is at $cursor, not where the virtual cursor is (0,0)"
keys Escape
wait_for 'exit=0'
t capture-pane -t "$e2e_pane" -p -S -200 | grep -qF 'shown-before-start' ||
  fail "vt100: what the terminal showed before the start is not in its scroll-back"
[ $status -eq 0 ] && echo "vt52 gets only its own codes; vt100 keeps its scroll-back and parks the cursor"
exit $status
