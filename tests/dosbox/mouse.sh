#!/usr/bin/env bash
# TOLKAR.COM in DOSBox with DOSBox's own mouse driver (KEYFEED MOUSE makes
# the presses): the driver's pointer shows at each wait; a click moves the
# bar, a second one on the same item opens its submenu, a right click goes
# back to the screen as it was, without a trace of the pointer, and two
# clicks choose an item whose commands go to the batch file; a click on No
# answers the help's question. Cell by cell
# as on the virtual PC, whose program never touched the cell under the
# pointer while the pointer showed. Both runs in one session.
set -u
. "$(dirname "$0")/lib.sh"

dos_case menus
printf '%s\r\n' "Main Menu" "Word processor,Edit letters and reports" "Spreadsheet" \
  "Utilities,More tools" "" 'CD \WP' "WP" "" 'CD \CALC' "CALC" "" "^util.txt" > "$drive/TOLKAR.TXT"
printf '%s\r\n' "Utilities" "Disk check,Check the disk" "Backup" "" "CHKDSK" "" "BACKUP" > "$drive/UTIL.TXT"
dos_mouse=MOUSE
dos_banner=BANNER
# Home, which leaves the bar where it is, ends the banner at once. The top
# menu's bars span columns 33 to 48 on rows 10, 12 and 14.
home=4700 util=L36,14 calc=L36,12 back=R36,14
answers=($home $util $util $back $calc $calc)
dos_queue "/GO" "${answers[@]}"
# The help's Yes/No prompt: a click on No (columns 69 to 72 of row 16)
# answers it, and the help screen follows.
dos_case help
dos_mouse=MOUSE
dos_queue "" L70,16
dos_session || exit 1

# Records: 0 before, 1 the banner, 2 the top menu with the pointer in the
# middle of the screen, 3 the bar on Utilities under the pointer, 4 the
# submenu, 5 the top menu again with the pointer where the right click was,
# 6 the bar on Spreadsheet, 7 after the end.
attr() { echo "$(record_cell "$@" | cut -c1-2)"; }
inverted() { printf '%02X' $(( (0x$1 & 0x77) ^ 0x77 )); }
check_menus() {
  replay_compare --end "/GO" "${answers[@]}" || status=1
  expect_exit_code_0 || status=1
  [ "$(attr 2 41 13)" = "$(inverted "$(attr 2 42 13)")" ] \
    || { echo "no pointer in the middle of the screen at the first wait"; status=1; }
  [ "$(attr 3 36 14)" = "$(inverted "$(attr 3 37 14)")" ] && [ "$(attr 3 37 14)" != "$(attr 2 37 14)" ] \
    || { echo "no pointer on the bar, moved to Utilities: $(attr 3 36 14) beside $(attr 3 37 14)"; status=1; }
  [ "$(record_row 4 9)" != "$(record_row 3 9)" ] || { echo "the second click opened no submenu"; status=1; }
  records_same 2 5 41 13 36 14 \
    || { echo "after the right click the top menu is not as before the submenu"; status=1; }
  [ "$(cat "$drive/TOLKAR\$\$.BAT")" = $'CD \\CALC\r\nCALC\r' ] \
    || { echo "the batch file does not hold Spreadsheet's commands: $(od -c "$drive/TOLKAR\$\$.BAT" | head -3)"; status=1; }
}
check_help() {
  replay_compare --end "" L70,16 || status=1
  record_row 1 16 | grep -q 'Yes   No' || { echo "no Yes/No prompt at the wait: $(record_row 1 16)"; status=1; }
  record_row 2 3 | grep -q 'To start' || { echo "a click on No did not lead to the help screen: $(record_row 2 3)"; status=1; }
}
dos_check menus check_menus
dos_check help check_help
dos_verdict || exit 1
echo "the mouse in DOSBox: clicks choose and answer, a right click goes back, the pointer leaves no mark"
