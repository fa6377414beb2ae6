#!/usr/bin/env bash
# TOLKAR.COM in DOSBox on a Hercules card (text mode 7, video memory at
# B000h, no VGA BIOS): a scheme word gives its box and the menus go on in
# the monochrome attributes, through a submenu and back; cell by cell as on
# the virtual PC's monochrome display.
set -u
. "$(dirname "$0")/lib.sh"
dos_machine=hercules
dos_banner=BANNER

printf '%s\r\n' "Main Menu" "Word processor,Edit letters and reports" "Spreadsheet" \
  "Utilities,More tools" "" 'CD \WP' "WP" "" 'CD \CALC' "CALC" "" "^util.txt" > "$drive/TOLKAR.TXT"
printf '%s\r\n' "Utilities" "Disk check,Check the disk" "Backup" "" "CHKDSK" "" "BACKUP" > "$drive/UTIL.TXT"

# Home, which leaves the bar where it is, ends the banner at once.
space=3920 home=4700 down=5000 enter=1C0D esc=011B
keys=($space $home $down $down $enter $esc $esc)
dos_run "/GO FOREST" "${keys[@]}" || exit 1
status=0
replay_compare --end "/GO FOREST" "${keys[@]}" || status=1
expect_exit_code_0 || status=1
record_row 1 11 | grep -qF "custom colors are available" \
  || { echo "no box for the scheme word: $(record_row 1 11)"; status=1; }
# Records: 0 before, 1 the box, 2 the banner, 3-5 the top menu (bar on
# items 1, 2, 3), 6 the submenu, 7 the top menu again, 8 after the end.
record_row 6 9 | grep -qF "╔═ Utilities ══╗" || { echo "record 6 is not the submenu: $(record_row 6 9)"; status=1; }
records_same 3 7 || { echo "after Esc on the submenu the screen is not as before it opened"; status=1; }
[ $status -eq 0 ] && echo "monochrome in DOSBox: as on the virtual PC"
exit $status
