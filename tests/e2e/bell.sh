#!/usr/bin/env bash
# The warning beep before the box rings the terminal's bell, once for the
# one sound (two pitches).
set -u
tolkar=${1:?usage: bell.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
command -v script >/dev/null || { echo "script (util-linux) is not installed"; exit 1; }

e2e_start 90 30
# script keeps every byte the program writes.
keys "clear; script -q -c '$tolkar //go' $e2e_scratch/output; echo exit=\$?" Enter
wait_for 'Tolkar received an unknown command parameter'
keys Escape
wait_for 'exit=0'
bells=$(tr -cd '\007' <"$e2e_scratch/output" | wc -c)
[ "$bells" -eq 1 ] || fail "the bell rang $bells times"
[ $status -eq 0 ] && echo "one beep, one bell"
exit $status
