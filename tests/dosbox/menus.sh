#!/usr/bin/env bash
# TOLKAR.COM in DOSBox on the worked example menu with the FOREST scheme:
# the top menu, a submenu opened and left with Esc, the top menu left with
# Esc; cell by cell as on the virtual PC, with the scheme in the real DAC
# registers while the menus run and the registers as before after the end.
# Home, which leaves the bar where it is, ends the banner at once.
set -u
. "$(dirname "$0")/lib.sh"
dos_banner=BANNER

printf '%s\r\n' "Main Menu" "Word processor,Edit letters and reports" "Spreadsheet" \
  "Utilities,More tools" "" 'CD \WP' "WP" "" 'CD \CALC' "CALC" "" "^util.txt" > "$drive/TOLKAR.TXT"
printf '%s\r\n' "Utilities" "Disk check,Check the disk" "Backup" "" "CHKDSK" "" "BACKUP" > "$drive/UTIL.TXT"

home=4700 down=5000 enter=1C0D esc=011B
keys=($home $down $down $enter $esc $esc)
dos_run "/GO FOREST" "${keys[@]}" || exit 1
status=0
replay_compare --end "/GO FOREST" "${keys[@]}" || status=1
expect_exit_code_0 || status=1

# Records: 0 before, 1 the banner, 2-4 the top menu (bar on items 1, 2,
# 3), 5 the submenu, 6 the top menu again, 7 after the end.
[ "$(record_row 2 8)" = "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ╒═══ Main Menu ════╕ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░" ] \
  || { echo "no top menu: $(record_row 1 8)"; status=1; }
[ "$(record_row 5 9)" = "╘══════════════════╛░░░░░░░░░░░ ╒═ Utilities ══╕ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░" ] \
  || { echo "no submenu beside the cascade: $(record_row 4 9)"; status=1; }
records_same 2 6 || { echo "after Esc on the submenu the screen is not as before it opened"; status=1; }
[ "$(record_dac 2 7)" = "59,46,32" ] && [ "$(record_dac 2 0)" = "1,21,11" ] \
  || { echo "FOREST is not in the DAC registers: 7 is $(record_dac 2 7), 0 is $(record_dac 2 0)"; status=1; }
for reg in 0 1 3 4 7; do
  [ "$(record_dac 7 $reg)" = "$(record_dac 0 $reg)" ] \
    || { echo "DAC register $reg not restored: $(record_dac 7 $reg), was $(record_dac 0 $reg)"; status=1; }
done
[ "$(record_waiting 7)" = 0 ] || { echo "keystrokes left after Esc on the top menu"; status=1; }
[ ! -e "$drive/TOLKAR\$\$.BAT" ] || { echo "Esc on the top menu wrote a batch file"; status=1; }
[ $status -eq 0 ] && echo "worked example in DOSBox: as on the virtual PC, submenu left exactly, scheme restored"
exit $status
