#!/usr/bin/env bash
# The program's own files in a real terminal, when something else stands
# in their place: a FIFO, a device (/dev/zero) or a FIFO submenu gives the
# file error box at once, and a key ends the program; a symbolic link named
# TOLKAR$$.BAT is not written through: the file error box, its target kept
# as it was, and nothing runs.
set -u
tolkar=${1:?usage: non_regular_files.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

program=$e2e_scratch/program
mkdir -p "$program"
cp "$tolkar" "$program/tolkar"
e2e_start 90 30
box='was not found or is damaged'

# Runs the program (typing KEYS on its menu, when given): it must show the
# file error box for FILE, and end on a key.
refused() {
  local what=$1 file=$2 keys_first=${3:-}
  keys "clear; '$program/tolkar' /go; echo exit=\$?" Enter
  if [ -n "$keys_first" ]; then
    wait_for 'to proceed or'
    keys "$keys_first"
  fi
  wait_for "$box"
  screen | grep -qF "$file'" || fail "$what: the box does not name $file"
  keys Escape
  wait_for 'exit='
  screen | grep -qxF 'exit=0' || fail "$what: $(screen | grep -F 'exit=')"
}

mkfifo "$program/TOLKAR.TXT"
refused 'a FIFO as the menu file' 'TOLKAR.TXT'
rm "$program/TOLKAR.TXT"
ln -s /dev/zero "$program/TOLKAR.TXT"
refused '/dev/zero as the menu file' 'TOLKAR.TXT'
rm "$program/TOLKAR.TXT"

e2e_menu "$program/TOLKAR.TXT" 'Main Menu' 'Word processor,Edit letters' 'Utilities,More tools' '' 'echo word-ran' '' '^util.txt'
mkfifo "$program/UTIL.TXT"
refused 'a FIFO as a submenu' 'UTIL.TXT' 'u'
rm "$program/UTIL.TXT"

printf 'kept\n' >"$e2e_scratch/target"
ln -s "$e2e_scratch/target" "$program/TOLKAR\$\$.BAT"
refused 'TOLKAR$$.BAT as a symbolic link' 'TOLKAR$$.BAT' 'w'
[ "$(cat "$e2e_scratch/target")" = kept ] || fail "the link's target was written: $(cat "$e2e_scratch/target")"
[ -L "$program/TOLKAR\$\$.BAT" ] || fail "the link is gone"
screen | grep -qxF 'word-ran' && fail "the chosen lines ran"
[ $status -eq 0 ] && echo "special files: a FIFO, /dev/zero and a FIFO submenu give the file error box; no write through a linked batch file"
exit $status
