#!/usr/bin/env bash
# TOLKAR.COM in DOSBox on a Hercules card (text mode 7, video memory at
# B000h, no VGA BIOS): a scheme word gives its box and the menus go on in
# the monochrome attributes, through a submenu and back; cell by cell as on
# the virtual PC's monochrome display.
set -u
. "$(dirname "$0")/lib.sh"
dos_machine=hercules

printf '%s\r\n' "Main Menu" "Word processor,Edit letters and reports" "Spreadsheet" \
  "Utilities,More tools" "" 'CD \WP' "WP" "" 'CD \CALC' "CALC" "" "^util.txt" > "$drive/TOLKAR.TXT"
printf '%s\r\n' "Utilities" "Disk check,Check the disk" "Backup" "" "CHKDSK" "" "BACKUP" > "$drive/UTIL.TXT"

space=3920 down=5000 enter=1C0D esc=011B
keys=($space $down $down $enter $esc $esc)
dos_run "/GO FOREST" "${keys[@]}" || exit 1
status=0
replay_compare --end "/GO FOREST" "${keys[@]}" || status=1
expect_exit_code_0 || status=1
record_row 1 11 | grep -qF "custom colors are available" \
  || { echo "no box for the scheme word: $(record_row 1 11)"; status=1; }
record_row 5 9 | grep -qF "╔═ Utilities ══╗" || { echo "record 5 is not the submenu: $(record_row 5 9)"; status=1; }
records_same 2 6 || { echo "after Esc on the submenu the screen is not as before it opened"; status=1; }
[ $status -eq 0 ] && echo "monochrome in DOSBox: as on the virtual PC"
exit $status
