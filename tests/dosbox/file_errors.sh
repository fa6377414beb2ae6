#!/usr/bin/env bash
# TOLKAR.COM in DOSBox with files it cannot use: no TOLKAR.TXT, and a
# read-only TOLKAR$$.BAT when an item is chosen. Each gives the file error
# box, ends after a key with the screen cleared and exit code 0, and queues
# nothing; cell by cell as on the virtual PC. Both runs in one session.
set -u
. "$(dirname "$0")/lib.sh"

space=3920 enter=1C0D
check_box() {  # record, the file named in the box
  record_row "$1" 11 | grep -qF "The file named '$2'" \
    || { echo "no file error box for $2: $(record_row "$1" 11)"; status=1; }
  record_row "$1" 13 | grep -qF "was not found or is damaged.  Press a key to continue." \
    || { echo "box line 2: $(record_row "$1" 13)"; status=1; }
}

dos_case no_menu_file
dos_queue "/GO" $space

dos_case read_only_batch_file
printf '%s\r\n' "Menu" "Run,Runs a command" "" "ECHO new" > "$drive/TOLKAR.TXT"
printf 'REM old\r\n' > "$drive/TOLKAR\$\$.BAT"
chmod a-w "$drive/TOLKAR\$\$.BAT"
dos_banner=BANNER
dos_queue "/GO" $enter $space

dos_session || exit 1

check_no_menu_file() {
  replay_compare --end "/GO" $space || status=1
  expect_exit_code_0 || status=1
  check_box 1 'C:\TOLKAR.TXT'
  [ "$(record_waiting 2)" = 0 ] || { echo "keystrokes queued after the missing menu file"; status=1; }
}
check_read_only_batch_file() {
  replay_compare --end "/GO" $enter $space || status=1
  expect_exit_code_0 || status=1
  check_box 2 'C:\TOLKAR$$.BAT'
  [ "$(record_waiting 3)" = 0 ] || { echo "keystrokes queued after the batch file failed"; status=1; }
  [ "$(cat "$drive/TOLKAR\$\$.BAT")" = "$(printf 'REM old\r')" ] || { echo "the read-only batch file changed"; status=1; }
}
dos_check no_menu_file check_no_menu_file
dos_check read_only_batch_file check_read_only_batch_file
dos_verdict || exit 1
echo "file errors in DOSBox: the file error boxes as on the virtual PC, nothing queued"
