#!/usr/bin/env bash
# A menu file of 12 MB with Unix line ends, in a real terminal: its menu
# shows at once, and six round trips through its submenu leave the
# program's resident size where it was after the first (each return reads
# the file afresh, as far as the menu needs).
set -u
tolkar=${1:?usage: big_menu_memory.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

dir=$e2e_scratch/menus
mkdir -p "$dir"
{
  printf 'Big menu\nSub,Opens the submenu\n\n^util.txt\n\n'
  yes 'echo a line of a block that is never chosen, long enough to fill the file' | head -n 160000
} >"$dir/TOLKAR.TXT"
printf 'Util\nNothing,Esc goes back\n\necho nothing\n' >"$dir/UTIL.TXT"

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

e2e_start 90 30 "LANG=C.UTF-8"
keys "cd '$e2e_scratch'; clear; TOLKAR_DIR=menus $(e2e_recorded) '$tolkar' /go; echo exit=\$?" Enter
pid=$(program_pid)
wait_for 'Opens the submenu'
for round in 1 2 3 4 5 6; do
  keys Enter
  wait_for 'Esc goes back'
  keys Escape
  wait_for 'Opens the submenu'
  e2e_settled
  [ $round -eq 1 ] && first=$(rss "$pid")
done
last=$(rss "$pid")
keys Escape
wait_for 'exit=0'
echo "resident after the first round trip: $first kB, after the sixth: $last kB"
[ $((last - first)) -lt 2048 ] || fail "the resident size grew by $((last - first)) kB over five round trips"
[ "$first" -lt 51200 ] || fail "the program holds $first kB for a menu it reads a few lines of"

[ $status -eq 0 ] && echo "a 12 MB menu file: resident size flat over six round trips through its submenu"
exit $status
