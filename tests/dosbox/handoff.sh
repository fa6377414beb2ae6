#!/usr/bin/env bash
# TOLKAR.COM in DOSBox, in C:\UTIL and started from the root: an item
# chosen, its commands written to C:\UTIL\TOLKAR$$.BAT, and DOSBox's own
# command interpreter reading TOLKAR$$ and Enter from the keyboard buffer and
# running the batch file from C:\UTIL. The menu screens as on the virtual PC,
# which writes the same batch file.
set -u
. "$(dirname "$0")/lib.sh"
dos_banner=BANNER

dos_place_program UTIL
printf '%s\r\n' "Hand-off" "Nothing,Not this one" "Result,Writes the result file" "" \
  "ECHO wrong item > C:\\RESULT.TXT" "" \
  "ECHO ran the chosen item > C:\\RESULT.TXT" "CD >> C:\\RESULT.TXT" "C:\\PROBE C:\\AFTER.BIN" "EXIT" \
  > "$drive/UTIL/TOLKAR.TXT"

down=5000 enter=1C0D
dos_run_handoff "/GO" $down $enter || exit 1
status=0
replay_compare "/GO" $down $enter || status=1

batch=$drive/UTIL/TOLKAR\$\$.BAT
expected=$(printf '%s\r\n' "ECHO ran the chosen item > C:\\RESULT.TXT" "CD >> C:\\RESULT.TXT" \
  "C:\\PROBE C:\\AFTER.BIN" "EXIT")
[ "$(cat "$batch")" = "$expected" ] || { echo "batch file:"; cat -A "$batch"; status=1; }
cmp -s "$batch" "$before/UTIL/TOLKAR\$\$.BAT" || { echo "the virtual PC wrote another batch file"; status=1; }
result=$(tr -d '\r' < "$drive/RESULT.TXT" 2>/dev/null)
[ "$result" = "$(printf 'ran the chosen item\nC:\\UTIL')" ] \
  || { echo "the interpreter did not run the batch from C:\\UTIL: '$result'"; status=1; }
records=$drive/AFTER.BIN
[ "$(record_waiting 0)" = 0 ] || { echo "keystrokes left after the interpreter read the hand-off"; status=1; }
[ $status -eq 0 ] && echo "hand-off in DOSBox: batch file written and run by the interpreter from C:\\UTIL"
exit $status
