#!/usr/bin/env bash
# A terminal that cannot show the screen is refused with one line on
# standard error and exit code 1, and nothing is written to it.
set -u
tolkar=${1:?usage: refused_terminals.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_start 90 30
cases=(
  "TERM=dumb|the terminal 'dumb' cannot place the cursor; Tolkar needs a full-screen terminal"
  "TERM=no-such-terminal|the terminal 'no-such-terminal' is not known (TERM)"
  "-u TERM|the terminal type is not set (TERM)"
)
for case in "${cases[@]}"; do
  setting=${case%%|*} message=${case#*|}
  rm -f "$e2e_scratch/err"
  keys "clear; env $setting $tolkar //go 2>$e2e_scratch/err; echo exit=\$?" Enter
  wait_for 'exit=1'
  # The command line was cleared away: nothing but the exit code shows.
  row_becomes 1 "exit=1" && row_becomes 2 "\$" ||
    fail "$setting: the terminal shows '$(row 1)' '$(row 2)', not exit=1 and the prompt"
  [ "$(cat "$e2e_scratch/err")" = "tolkar: $message" ] ||
    fail "$setting: standard error says '$(cat "$e2e_scratch/err")'"
done
[ $status -eq 0 ] && echo "dumb, unknown and unset terminals refused with one line and exit code 1"
exit $status
