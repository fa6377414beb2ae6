#!/usr/bin/env bash
# The program directory in a real terminal: TOLKAR_DIR (relative ones too)
# wins over the executable's directory; without it the executable's
# directory holds the menus; a TOLKAR_DIR without TOLKAR.TXT gives the file
# error box naming the file there.
set -u
tolkar=${1:?usage: program_dir.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

mkdir -p "$e2e_scratch/bin" "$e2e_scratch/my menus" "$e2e_scratch/empty"
cp "$tolkar" "$e2e_scratch/bin/tolkar"
e2e_menu "$e2e_scratch/bin/TOLKAR.TXT" 'Beside The Program' 'Here,The executable directory' '' 'pwd'
e2e_menu "$e2e_scratch/my menus/TOLKAR.TXT" 'From TOLKAR_DIR' 'There,The setting' '' 'pwd'

e2e_start 90 30 "SHELL=/bin/bash"
keys "cd '$e2e_scratch'; clear; bin/tolkar /go; echo exit=\$?" Enter
wait_for 'Beside The Program'
keys Enter
wait_for 'exit=0'
screen | grep -qxF "$e2e_scratch/bin" || fail "the lines did not run beside the program"

keys "clear; TOLKAR_DIR='my menus' bin/tolkar /go; echo exit=\$?" Enter
wait_for 'From TOLKAR_DIR'
keys Enter
wait_for 'exit=0'
screen | grep -qxF "$e2e_scratch/my menus" || fail "the lines did not run in TOLKAR_DIR"
[ -e "$e2e_scratch/bin/TOLKAR\$\$.BAT" ] && [ "$(cat "$e2e_scratch/bin/TOLKAR\$\$.BAT")" != $'pwd\r' ] \
  && fail "the batch file went beside the program"
[ -f "$e2e_scratch/my menus/TOLKAR\$\$.BAT" ] || fail "no batch file in TOLKAR_DIR"

keys "clear; TOLKAR_DIR='$e2e_scratch/empty' bin/tolkar /go; echo exit=\$?" Enter
wait_for 'was not found or is damaged'
dos=$(printf '%s' "$e2e_scratch/empty" | tr 'a-z/' 'A-Z\\')
screen | grep -qF "C:${dos}\\TOLKAR.TXT" || fail "the file error box does not name C:${dos}\\TOLKAR.TXT"
keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "program directory: TOLKAR_DIR, else the executable's directory"
exit $status
