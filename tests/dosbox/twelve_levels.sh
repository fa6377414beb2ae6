#!/usr/bin/env bash
# TOLKAR.COM in DOSBox twelve menus deep: eleven whole-screen copies in DOS
# memory blocks, the limit box (twice, each time back to the same twelfth
# menu), then Esc all the way out; cell by cell as on the virtual PC.
set -u
. "$(dirname "$0")/lib.sh"
dos_banner=BANNER

for level in $(seq 1 12); do
  file=$drive/L$level.TXT
  [ $level -eq 1 ] && file=$drive/TOLKAR.TXT
  printf '%s\r\n' "Level $level" "Deeper,Opens level $((level + 1))" "" "^L$((level + 1)).TXT" > "$file"
done

enter=1C0D esc=011B space=3920
keys=()
for _ in $(seq 1 11); do keys+=($enter); done
keys+=($enter $space $enter $space)
for _ in $(seq 1 12); do keys+=($esc); done
dos_run "/GO" "${keys[@]}" || exit 1
status=0
replay_compare --end "/GO" "${keys[@]}" || status=1
expect_exit_code_0 || status=1

# Record 12 is the twelfth menu, 13 and 15 the limit box, 14 and 16 the
# twelfth menu again (double-lined from the first box on).
box="This version of Tolkar limits the number of menus to 12."
for k in 13 15; do
  record_row $k 11 | grep -qF "$box" || { echo "record $k: no limit box: $(record_row $k 11)"; status=1; }
done
for k in 12 14; do
  record_row $k 10 | grep -qF "Level 12" || { echo "record $k is not level 12: $(record_row $k 10)"; status=1; }
done
records_same 14 16 || { echo "the second limit box did not lead back to the same twelfth menu"; status=1; }
[ "$(record_waiting 28)" = 0 ] || { echo "keystrokes left at the end"; status=1; }
[ $status -eq 0 ] && echo "twelve levels in DOSBox: limit box twice, the way back as on the virtual PC"
exit $status
