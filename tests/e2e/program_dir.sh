#!/usr/bin/env bash
# The program directory in a real terminal: TOLKAR_DIR (relative ones too)
# wins over the executable's directory; without it the executable's
# directory holds the menus; a TOLKAR_DIR without TOLKAR.TXT gives the file
# error box naming the file there; siblings whose names differ only in case
# are never taken for it; a directory DOS cannot name is refused.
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
# A directory beside the program's whose name differs only in case (of a
# directory on the way, or of the program's own), as another user may make
# in a directory all can write to, is never taken for the program's.
mkdir -p "$e2e_scratch/menus/b" "$e2e_scratch/MENUS/B" "$e2e_scratch/dirs/mine" "$e2e_scratch/dirs/MINE"
cp "$tolkar" "$e2e_scratch/menus/b/tolkar"
e2e_menu "$e2e_scratch/menus/b/TOLKAR.TXT" 'The Own Menu' 'Own,The program directory' '' 'pwd'
e2e_menu "$e2e_scratch/dirs/mine/TOLKAR.TXT" 'The Own Menu' 'Own,The program directory' '' 'pwd'
for sibling in "$e2e_scratch/MENUS/B" "$e2e_scratch/dirs/MINE"; do
  e2e_menu "$sibling/TOLKAR.TXT" 'A Sibling Menu' 'Theirs,Not the program directory' '' 'echo sibling-ran'
done
for run in "menus/b/tolkar /go:$e2e_scratch/menus/b" "TOLKAR_DIR=dirs/mine bin/tolkar /go:$e2e_scratch/dirs/mine"; do
  command=${run%%:*} own=${run#*:}
  keys "clear; $command; echo exit=\$?" Enter
  wait_for 'to proceed or'
  screen | grep -qF 'A Sibling Menu' && fail "$command: the sibling's menu showed"
  screen | grep -qF 'The Own Menu' || fail "$command: the program's own menu did not show"
  keys Enter
  wait_for 'exit=0'
  screen | grep -qxF "$own" || fail "$command: the lines did not run in $own"
  screen | grep -qF 'sibling-ran' && fail "$command: the sibling's lines ran"
done
[ -e "$e2e_scratch/MENUS/B/TOLKAR\$\$.BAT" ] || [ -e "$e2e_scratch/dirs/MINE/TOLKAR\$\$.BAT" ] &&
  fail "a batch file went into a sibling directory"

# A directory whose name holds a backslash (which DOS takes for a separator)
# or whose path is too long for DOS to name the files in it is refused with
# one line; the directory it would seem to name is not used.
mkdir -p "$e2e_scratch/a/b" "$e2e_scratch/a\\b"
e2e_menu "$e2e_scratch/a/b/TOLKAR.TXT" 'The Wrong Menu' 'Wrong,Not the directory named' '' 'echo wrong-ran'
long=$e2e_scratch/$(printf 'l%.0s' $(seq 120))/$(printf 'm%.0s' $(seq 120))
mkdir -p "$long"
cp "$e2e_scratch/my menus/TOLKAR.TXT" "$long/TOLKAR.TXT"
for dir in "$e2e_scratch/a\\b" "$long"; do
  keys "clear; TOLKAR_DIR='$dir' bin/tolkar /go 2>'$e2e_scratch/err'; echo exit=\$?" Enter
  wait_for_line '^exit=[0-9]+$'
  screen | grep -qxF 'exit=1' || fail "TOLKAR_DIR=$dir: $(screen | grep -F 'exit=')"
  screen | grep -qF 'The Wrong Menu' && fail "TOLKAR_DIR=$dir: another directory's menu showed"
  [ "$(wc -l <"$e2e_scratch/err")" -eq 1 ] && grep -qF "$dir" "$e2e_scratch/err" ||
    fail "TOLKAR_DIR=$dir: not one line naming the directory: $(cat "$e2e_scratch/err")"
done
[ $status -eq 0 ] && echo "program directory: TOLKAR_DIR, else the executable's directory; exactly as named; refused when DOS cannot name it"
exit $status
