#!/usr/bin/env bash
# SIGTERM and SIGHUP while the program waits put the terminal back (its
# modes exactly as before) and end it by the signal; a SIGHUP that was
# ignored when it started stays ignored; SIGTSTP gives the shell its
# terminal back, and after fg the screen is drawn again.
set -u
tolkar=${1:?usage: signals.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

box='Tolkar received an unknown command parameter'
e2e_start 90 30
keys 'modes=$(stty -g); clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
for case in TERM:143 HUP:129; do
  signal=${case%:*} code=${case#*:}
  rm -f "$e2e_scratch/pid"
  keys "$(e2e_recorded) $tolkar //go; echo $signal-status=\$? modes-\$([ \"\$(stty -g)\" = \"\$modes\" ] && echo same || echo changed)" Enter
  wait_for "$box"
  kill -"$signal" "$(program_pid)"
  # (The command line holds "$signal-status=" too, but not with a number.)
  wait_for "$signal-status=$code modes-"
  screen | grep -qF "$signal-status=$code modes-same" ||
    fail "$signal: the terminal modes changed: $(screen | grep -F "$signal-status=$code")"
  screen | grep -qF "$box" && fail "$signal: the box is still on the terminal"
  screen | grep -qF 'shown-before-start' || fail "$signal: the terminal lost what it showed before"
done

rm -f "$e2e_scratch/pid"
keys "clear; $(e2e_recorded) $tolkar //go" Enter
wait_for "$box"
kill -TSTP "$(program_pid)"
wait_for 'Stopped'
keys "clear; echo stopped-modes-\$([ \"\$(stty -g)\" = \"\$modes\" ] && echo same || echo changed)" Enter
wait_for 'stopped-modes-same'
keys 'fg; echo fg-status=$?' Enter
wait_for "$box"
keys Escape
wait_for 'fg-status=0'

rm -f "$e2e_scratch/pid"
keys "clear; (trap '' HUP; $(e2e_recorded) $tolkar //go); echo ignored-status=\$?" Enter
wait_for "$box"
kill -HUP "$(program_pid)"
sleep 0.5
screen | grep -qF "$box" || fail "an ignored SIGHUP ended the program"
keys Escape
wait_for 'ignored-status=0'
[ $status -eq 0 ] && echo "SIGTERM and SIGHUP restore the terminal modes; an ignored SIGHUP stays ignored; SIGTSTP and fg"
exit $status
