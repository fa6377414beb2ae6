#!/usr/bin/env bash
# The Linux program in a real terminal (tmux): started with an unknown
# parameter it shows the message box, waits for a key and leaves the
# terminal as it was before the start.
set -u
tolkar=${1:?usage: bad_parameter.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

# One column more than the screen, which stays at the top left: the rows'
# ends are written, not cleared, so the shadow's black shows in the capture.
e2e_start 81 25
keys 'clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
keys "$tolkar //go; echo exit=\$?" Enter
wait_for 'unknown command parameter'

expected=(
  "             ╔═════════════════════════════════════════════════════╗"
  "             ║                                                     ║"
  "             ║ Tolkar received an unknown command parameter:  //go ║"
  "             ║                                                     ║"
  "             ║                  Please try again.                  ║"
  "             ║                                                     ║"
  "             ╚═════════════════════════════════════════════════════╝"
)
status=0
expect_rows 9 "${expected[@]}"
# Box in white on red in the VGA's shades as the 256-colour palette has
# them; the shadow lies on blanks, which show only its black background.
coloured=$(screen -e | sed -n 11p)
case "$coloured" in *"[38;5;231m"*"[48;5;124m"*) ;; *) echo "box not white on red: $coloured"; status=1 ;; esac
case "$coloured" in *"[48;5;124m"*"[48;5;16m"*) ;; *) echo "no shadow in black: $coloured"; status=1 ;; esac

keys Escape
wait_for 'exit=0'
if screen | grep -qF 'unknown command parameter'; then
  echo "the box is still on the terminal after the program ended"
  status=1
fi
screen | grep -qF 'shown-before-start' || { echo "the terminal lost what it showed before"; status=1; }
[ $status -eq 0 ] && echo "bad-parameter box in a real terminal: as laid out, terminal restored"
exit $status
