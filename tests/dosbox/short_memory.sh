#!/usr/bin/env bash
# TOLKAR.COM in DOSBox when DOS has no memory left for screen copies (KEYFEED
# takes every block at the first wait): the copies that fail are failed
# SaveAreas, and the menus go on through a submenu and back as the short
# memory rules say; cell by cell as on the virtual PC refusing its blocks.
set -u
. "$(dirname "$0")/lib.sh"
dos_eat=EAT
dos_banner=BANNER

printf '%s\r\n' "Main Menu" "Word processor,Edit letters and reports" "Spreadsheet" \
  "Utilities,More tools" "" 'CD \WP' "WP" "" 'CD \CALC' "CALC" "" "^util.txt" > "$drive/TOLKAR.TXT"
printf '%s\r\n' "Utilities" "Disk check,Check the disk" "Backup" "" "CHKDSK" "" "BACKUP" > "$drive/UTIL.TXT"

down=5000 enter=1C0D esc=011B
keys=($down $down $enter $esc $esc)
dos_run "/GO" "${keys[@]}" || exit 1
status=0
replay_compare --end "/GO" "${keys[@]}" || status=1
expect_exit_code_0 || status=1
[ $status -eq 0 ] && echo "short memory in DOSBox: failed screen copies as on the virtual PC"
exit $status
