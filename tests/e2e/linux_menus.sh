#!/usr/bin/env bash
# Menu files and commands as Linux users write them, in a real terminal: a
# line added with Unix line ends to a DOS file (and the other way round)
# ends where the editor shows it; a block line of 130 characters runs in
# full while TOLKAR$$.BAT keeps its first 80, and so does one of 200 kB
# (more than one argument may hold); the chosen block runs its own
# bytes, whatever another menu file read earlier holds; a block ending in
# `tolkar /go` comes back to the menu in both hand-offs with the program's
# directory not on the PATH; the shell function goes back to where it was
# started unless the lines went elsewhere; a hand-off file that cannot be
# read is reported; after Ctrl-Z and fg through the function the lines
# still run.
set -u
tolkar=${1:?usage: linux_menus.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
function_file="$(cd "$(dirname "$tolkar")" && pwd)/tolkar.sh"
[ -f "$function_file" ] || { echo "no $function_file beside the program"; exit 1; }

prog=$e2e_scratch/prog
mkdir -p "$prog" "$e2e_scratch/work" "$e2e_scratch/mixed" "$e2e_scratch/unix" "$e2e_scratch/long" \
  "$e2e_scratch/swap"
cp "$tolkar" "$prog/tolkar"
cp "$function_file" "$prog/tolkar.sh"

# A DOS file like the samples, with a line added by sed after line 5.
e2e_menu "$e2e_scratch/mixed/TOLKAR.TXT" 'Mixed' 'Home folder,Home' 'Disk space,Disk' 'Edit,Edit' \
  'Utilities,Utilities' '' 'echo block-home' 'echo home-2' '' 'echo block-disk' '' 'echo block-edit' '' \
  'echo block-util' '' 'echo block-who'
sed -i '5a Who am I,Show my user name' "$e2e_scratch/mixed/TOLKAR.TXT"
# A Unix file with one line that an editor saved with CR LF.
printf 'Unix\nFirst\nSecond\r\nThird\n\necho block-first\n\necho block-second\n\necho block-third\n' \
  >"$e2e_scratch/unix/TOLKAR.TXT"
long="echo $(printf 'L%.0s' $(seq 113))-end >long.out"  # 130 characters
huge="printf '%s' $(head -c 200000 /dev/zero | tr '\0' h) | wc -c >huge.out"  # longer than an argument may be
e2e_menu "$e2e_scratch/long/TOLKAR.TXT" 'Long' 'Long line' 'Huge line' '' "$long" 'echo END' '' "$huge"
e2e_menu "$e2e_scratch/swap/TOLKAR.TXT" 'Plain top' 'Plain,Writes a question mark' 'Sub,The submenu' '' \
  "echo 'Q?Q' > out.plain" '' '^sub.txt'
printf "Sub\nOther,Never chosen\n\necho 'Q日Q' > out.plain\n" >"$e2e_scratch/swap/SUB.TXT"
e2e_menu "$prog/TOLKAR.TXT" 'Home' 'Again,Back to the menu' 'Stay,No cd' 'Tmp,Go to /tmp' '' \
  'echo came-back' 'echo x >>came-back' 'tolkar /go' '' 'echo stayed' '' 'cd /tmp'

e2e_start 90 30 "SHELL=/bin/bash" "LANG=C.UTF-8"
came_back() {  # the Again block has run N times, and the menu shows again
  for _ in $(seq 500); do
    [ "$(wc -c <"$prog/came-back" 2>/dev/null)" = "$1" ] && break
    sleep 0.02
  done
  [ "$(wc -c <"$prog/came-back" 2>/dev/null)" = "$1" ] || { fail "the Again block did not run"; return; }
  wait_for 'Back to the menu'
}
run_in() {  # run_in DIR KEYS...: the menu of DIR, the keys, the exit status
  local dir=$1
  shift
  keys "clear; cd '$e2e_scratch'; TOLKAR_DIR='$dir' '$tolkar' /go; echo exit=\$?" Enter
  wait_for 'Select with'
  for key in "$@"; do keys_taken "$key"; done
  wait_for 'exit='
}

run_in mixed Down Down Down Down Enter
screen | grep -qxF block-who || fail "the added item did not run its own block"
run_in mixed Down Enter
screen | grep -qxF block-disk || fail "Disk space did not run its own block after the added line"
run_in unix Down Down Enter
screen | grep -qxF block-third || fail "the item after the CR LF line did not run its own block"

run_in long Enter
[ "$(cat "$e2e_scratch/long/long.out")" = "$(printf 'L%.0s' $(seq 113))-end" ] \
  || fail "the long line did not run in full: $(cat "$e2e_scratch/long/long.out")"
screen | grep -qxF END || fail "the line after the long one did not run"
printf '%s\r\necho END\r\n' "${long:0:80}" | cmp -s - "$e2e_scratch/long/TOLKAR\$\$.BAT" \
  || fail "TOLKAR\$\$.BAT does not hold the line's first 80 characters"
run_in long Down Enter
[ "$(cat "$e2e_scratch/long/huge.out")" = 200000 ] || fail "a line of 200 kB did not run in full: $(cat "$e2e_scratch/long/huge.out")"

keys "clear; cd '$e2e_scratch'; TOLKAR_DIR=swap '$tolkar' /go; echo exit=\$?" Enter
wait_for 'Plain top'
keys Down Enter
wait_for 'Never chosen'
keys Escape
wait_for 'Writes a question mark'
keys Enter
wait_for 'exit=0'
[ "$(cat "$e2e_scratch/swap/out.plain")" = 'Q?Q' ] \
  || fail "not the chosen block's own bytes ran: $(cat "$e2e_scratch/swap/out.plain")"

# Straight from the shell, the program's directory not on the PATH.
keys "clear; cd '$e2e_scratch/work'; '$prog/tolkar' /go; echo exit=\$?" Enter
wait_for 'Back to the menu'
keys Enter
came_back 2
keys Escape
wait_for 'exit=0'
screen | grep -qxF came-back || fail "straight: the Again block's first line did not run"
screen | grep -qF 'command not found' && fail "straight: the menu's tolkar was not found"

# Through the shell function.
keys "clear; . '$prog/tolkar.sh'; cd '$e2e_scratch/work'; type tolkar | head -1" Enter
wait_for 'tolkar is a function'
keys 'clear; tolkar /go; echo "status=$? pwd=$PWD"' Enter
wait_for 'Back to the menu'
keys Enter
came_back 4
keys Down
wait_for 'No cd'
keys Enter
wait_for "status=0 pwd=$e2e_scratch/work"
screen | grep -qxF stayed || fail "function: the block after the menu came back did not run"
keys 'clear; tolkar /go; echo "status=$? pwd=$PWD"' Enter
wait_for 'Back to the menu'
keys Down Down
wait_for 'Go to /tmp'
keys Enter
wait_for "status=0 pwd=/tmp"

# A hand-off file gone before the function reads it.
printf '#!/bin/sh\n"%s" "$@"; s=$?; rm -f "$TOLKAR_HANDOFF"; exit $s\n' "$prog/tolkar" >"$e2e_scratch/vanish"
chmod +x "$e2e_scratch/vanish"
keys "clear; cd '$e2e_scratch/work'; __tolkar_program='$e2e_scratch/vanish'; tolkar /go; echo \"status=\$?\"" Enter
wait_for 'Back to the menu'
keys Down Enter
wait_for 'status=1'
screen | grep -q '^tolkar: cannot read the hand-off file .*; nothing was run$' \
  || fail "the missing hand-off file was not reported"
screen | grep -qxF stayed && fail "lines ran without their hand-off file"

# Stopped with Ctrl-Z through the function and brought back with fg: bash
# has gone on with the function (its hand-off file is gone), so the chosen
# lines run in a shell of their own, and the shell stays where it was.
keys "clear; __tolkar_program='$prog/tolkar'; tolkar /go" Enter
wait_for 'Back to the menu'
keys C-z
wait_for 'Stopped'
keys clear Enter
keys fg Enter
wait_for 'Back to the menu'
keys Down
wait_for 'No cd'
keys Enter
wait_for 'stayed'
screen | tr -d '\n' | grep -q 'tolkar: the hand-off file .* is gone; the lines run in a shell of *their own' \
  || { screen; fail "the lines run after fg without the function were not announced"; }
keys 'clear; echo "pwd=$PWD"' Enter
wait_for "pwd=$e2e_scratch/work"

[ $status -eq 0 ] && echo "Linux menus: line ends, long lines, the chosen block's bytes and the way back to the menu"
exit $status
