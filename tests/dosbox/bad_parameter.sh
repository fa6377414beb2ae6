#!/usr/bin/env bash
# TOLKAR.COM in DOSBox, started with an unknown parameter: the message box
# over the screen as it was, a key, and the screen as it was again; cell by
# cell as on the virtual PC.
set -u
. "$(dirname "$0")/lib.sh"

esc=011B
dos_run "//go" $esc || exit 1
status=0
replay_compare --end "//go" $esc || status=1
expect_exit_code_0 || status=1

expected_box=(
  "             ╔═════════════════════════════════════════════════════╗"
  "             ║                                                     ║"
  "             ║ Tolkar received an unknown command parameter:  //go ║"
  "             ║                                                     ║"
  "             ║                  Please try again.                  ║"
  "             ║                                                     ║"
  "             ╚═════════════════════════════════════════════════════╝"
)
for i in "${!expected_box[@]}"; do
  got=$(record_row 1 $((9 + i)))
  [ "$got" = "${expected_box[$i]}" ] || { echo "row $((9 + i)) of the box: '$got'"; status=1; }
done
[ "$(record_row 2 1)" = "Before the program started." ] || { echo "the screen was not restored"; status=1; }
[ $status -eq 0 ] && echo "bad-parameter box in DOSBox: as on the virtual PC, screen restored"
exit $status
