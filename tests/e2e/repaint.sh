#!/usr/bin/env bash
# Ctrl-L draws the whole terminal afresh after another writer spoiled it;
# the program never sees the key.
set -u
tolkar=${1:?usage: repaint.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

box='Tolkar received an unknown command parameter'
e2e_start 90 30
keys "clear; $tolkar //go; echo exit=\$?" Enter
wait_for "$box"
before=$(visible_screen)

# A message written over the screen, as wall or a background job would.
tty=$(t display -p -t "$e2e_pane" '#{pane_tty}')
printf '\033[11;20HSPOILED BY ANOTHER WRITER\033[1;1H' >"$tty"
wait_for 'SPOILED BY ANOTHER WRITER'

keys C-l
for _ in $(seq 50); do
  [ "$(visible_screen)" = "$before" ] && break
  sleep 0.1
done
[ "$(visible_screen)" = "$before" ] || { fail "Ctrl-L did not bring the screen back:"; screen; }
screen | grep -qF 'exit=' && fail "Ctrl-L reached the program and ended the box"
keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "Ctrl-L repainted a spoiled screen, cell for cell and colour for colour"
exit $status
