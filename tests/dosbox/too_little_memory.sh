#!/usr/bin/env bash
# TOLKAR.COM in DOSBox with DOS memory held by LOADFIX (DOSBox's own
# command) before the start: with less than the 64 KB segment it needs free,
# it says so and ends with exit code 8, the screen otherwise untouched; with
# a little more than 64 KB it runs (the bad-parameter box, exit code 0, cell
# by cell as on the virtual PC). Both runs in one session.
set -u
. "$(dirname "$0")/lib.sh"

esc=011B
# Queues //go with KB kilobytes held from the time KEYFEED is resident; an
# exit code other than WANTED writes EXITCODE.TXT.
queue_holding() {  # KB WANTED
  dos_keys $esc
  dos_queue_lines "echo Before the program started." "KEYFEED C:\\SCREENS.BIN C:\\KEYS.TXT" \
    "loadfix -$1 > NUL" "$dos_program //go" \
    "if errorlevel $(($2 + 1)) echo above > C:\\EXITCODE.TXT" \
    "if not errorlevel $2 echo below > C:\\EXITCODE.TXT" \
    "loadfix -f > NUL" "PROBE C:\\SCREENS.BIN"
}
exit_code_was() {
  [ ! -s "$drive/EXITCODE.TXT" ] || { echo "the exit code was not $1: $(cat "$drive/EXITCODE.TXT")"; status=1; }
}

# About 52 KB free: refused before any of the program runs.
dos_case refused
queue_holding 567 8
# About 66 KB free: enough.
dos_case enough
queue_holding 553 0
dos_session || exit 1

check_refused() {
  exit_code_was 8
  [ "$(record_row 1 2)" = "Not enough memory to run this program." ] \
    || { echo "no refusal on row 2: '$(record_row 1 2)'"; status=1; }
  for row in 1 3; do
    [ "$(record_row 1 $row)" = "$(record_row 0 $row)" ] || { echo "row $row changed: '$(record_row 1 $row)'"; status=1; }
  done
}
check_enough() {
  exit_code_was 0
  replay_compare --end "//go" $esc || status=1
  record_row 1 11 | grep -qF "Tolkar received an unknown command parameter:  //go" \
    || { echo "no bad-parameter box: $(record_row 1 11)"; status=1; }
}
dos_check refused check_refused
dos_check enough check_enough
dos_verdict || exit 1
echo "too little memory in DOSBox: refused with exit code 8; just enough: the program runs"
