#!/usr/bin/env bash
# Two runs at once in two terminals, one program directory: each runs its
# own choice, even while TOLKAR$$.BAT is being written over all the time
# (as by yet another run).
set -u
tolkar=${1:?usage: two_runs.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

dir="$e2e_scratch/menus"
mkdir -p "$dir"
cp "$tolkar" "$dir/tolkar"
e2e_menu "$dir/TOLKAR.TXT" 'Shared Menu' 'First,The first choice' 'Second,The second choice' '' \
  'echo chose-first' '' 'echo chose-second'

e2e_start 90 30 "SHELL=/bin/bash"
t new-window -d -t "$e2e_pane" -n other \
  "env -i TERM=xterm-256color HOME=$e2e_scratch HISTFILE=/dev/null PATH=/usr/bin:/bin SHELL=/bin/bash bash --norc --noprofile"
other=$e2e_pane:other
other_keys() { e2e_target=$other keys "$@"; }
other_screen() { e2e_target=$other screen; }
other_wait_for() { e2e_target=$other wait_for "$@"; }

keys "clear; '$dir/tolkar' /go; echo exit=\$?" Enter
other_keys "clear; '$dir/tolkar' /go; echo exit=\$?" Enter
wait_for 'The first choice'
other_wait_for 'The first choice'

( while :; do printf 'echo another-run\r\n' >"$dir/TOLKAR\$\$.BAT"; done ) &
writer=$!
other_keys Down
other_wait_for 'The second choice'
other_keys Enter
other_wait_for 'exit=0'
keys Enter
wait_for 'exit=0'
kill "$writer"
wait "$writer" 2>/dev/null

screen | grep -qxF chose-first || fail "the first terminal did not run its choice"
other_screen | grep -qxF chose-second || fail "the other terminal did not run its choice"
screen | grep -qE 'chose-second|another-run' && fail "the first terminal ran another run's block"
other_screen | grep -qE 'chose-first|another-run' && fail "the other terminal ran another run's block"
[ $status -eq 0 ] && echo "two runs at once: each ran its own choice"
exit $status
