#!/usr/bin/env bash
# An arrow key whose escape sequence reaches the program in two reads, the
# ESC alone and the rest 5 ms later (as over a slow line), is that arrow,
# never an Esc; an Esc alone still leaves the menus.
set -u
tolkar=${1:?usage: split_escape.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_worked_example "$tolkar"

e2e_start 90 30
keys "clear; '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
keys Down
check_cells "Down" "the bar|Spreadsheet|1|c248 c124"

# The arrows as the terminal sends them in either cursor-key mode (bytes
# after the ESC, in hexadecimal) | the item the bar is on afterwards.
cases=(
  "4f 42|Utilities"
  "5b 41|Spreadsheet"
  "5b 42|Utilities"
  "4f 41|Spreadsheet"
)
for case in "${cases[@]}"; do
  rest=${case%%|*} item=${case#*|}
  # One tmux command: the server itself waits the 5 ms between the writes
  # (a second tmux client would take 10 to 20 ms more to start).
  # shellcheck disable=SC2086
  keys -H 1b \; run-shell -d 0.005 \; send-keys -t "$e2e_pane" -H $rest
  check_cells "ESC, 5 ms, then $rest" "the bar|$item|1|c248 c124"
  screen | grep -qE 'exit=[0-9]' && { fail "ESC, 5 ms, then $rest: taken as Esc, the program ended"; break; }
done

keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "arrows split after their ESC stay arrows; Esc alone leaves"
exit $status
