#!/usr/bin/env bash
# TOLKAR.COM in DOSBox started without a parameter: the question whether to
# print the manual, answered No, then Yes with a manual to print, then Yes
# with a printer that refuses it (the printer error box); the help screen
# follows and stays after the program; cell by cell as on the virtual PC.
# The three runs in one session.
set -u
. "$(dirname "$0")/lib.sh"

no=316E yes=1579
check_help() {  # the record after the program
  [ "$(record_row "$1" 3)" = "   To start Tolkar, type:   tolkar /go   and press <Enter> while in the" ] \
    || { echo "no help screen after the program: $(record_row "$1" 3)"; status=1; }
}

dos_case answered_no
dos_queue "" $no
dos_case printed
printf 'The manual.\r\n' > "$drive/MANUAL.DOC"
dos_queue "?" $yes
# A printer that says ready and refuses the first line: the printer error
# box waits for a key, and the help screen follows.
dos_case printer_refuses
printf 'The manual.\r\n' > "$drive/MANUAL.DOC"
dos_refusing_printer=1
dos_queue "?" $yes 2D78
dos_session || exit 1

check_answered_no() {
  replay_compare --end "" $no || status=1
  expect_exit_code_0 || status=1
  record_row 1 16 | grep -qF "Do you want to print Tolkar's Mini-Manual? (9 pages)   Yes   No" \
    || { echo "no question on row 16: $(record_row 1 16)"; status=1; }
  check_help 2
}
check_printed() {
  replay_compare --end "?" $yes || status=1
  expect_exit_code_0 || status=1
  check_help 2
}
check_printer_refuses() {
  replay_compare --end "?" $yes 2D78 || status=1
  expect_exit_code_0 || status=1
  record_row 2 11 | grep -qF 'Printing stopped: the printer reported an error' \
    || { echo "no printer error box: $(record_row 2 11)"; status=1; }
  check_help 3
  [ -s "$drive/REFUSE.TXT" ] && { echo "the read-only printer file was written"; status=1; }
}
dos_check answered_no check_answered_no
dos_check printed check_printed
dos_check printer_refuses check_printer_refuses
dos_verdict || exit 1
echo "help path in DOSBox: the question, the printing, a refused printout and the help screen as on the virtual PC"
