#!/usr/bin/env bash
# Started straight from a shell, in a real terminal: the chosen item's lines
# run in $SHELL in the program directory, and tolkar ends with their exit
# status. The program directory's name holds a blank, quotes, $, backquotes,
# a ; and a newline, and only the block's own lines run.
set -u
tolkar=${1:?usage: handoff_straight.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

dir="$e2e_scratch/menus it's \"\$HOME\" \`touch pwned\`; touch pwned"$'\n'"\$(touch pwned)"
mkdir -p "$dir" "$e2e_scratch/elsewhere" "$e2e_scratch/bin"
cp "$tolkar" "$dir/tolkar"                 # the program directory is the executable's
ln -s "$dir/tolkar" "$e2e_scratch/bin/tolkar"  # found through the PATH by the menu's own line
e2e_menu "$dir/TOLKAR.TXT" \
  'Straight' 'Where,Go elsewhere' 'Status,Fail on purpose' 'Again,Back to the menu' '' \
  'cd ../elsewhere' 'pwd' 'echo "lines-ran-$((6*7))"' '' \
  '(exit 7)' '' \
  'echo came-back' 'tolkar /go'

e2e_start 90 30 "SHELL=/bin/bash" "PATH=$e2e_scratch/bin:/usr/bin:/bin"
keys "cd $e2e_scratch; clear" Enter
start_menu() {
  keys 'clear' Enter
  keys "tolkar /go; echo exit=\$?" Enter
  wait_for 'Select with'
}

# An item whose lines change directory and print.
start_menu
keys Enter
wait_for 'exit=0'
screen | grep -qF 'lines-ran-42' || fail "the block's lines did not run"
screen | grep -qxF "$e2e_scratch/elsewhere" || fail "the lines did not run from the program directory"
keys 'pwd' Enter
wait_for "$e2e_scratch"
[ "$(screen | grep -cxF "$e2e_scratch")" -ge 1 ] || fail "the cd outlasted the lines"
printf 'cd ../elsewhere\r\npwd\r\necho "lines-ran-$((6*7))"\r\n' | cmp -s - "$dir/TOLKAR\$\$.BAT" \
  || fail "the batch file is not the block with CR LF: $(od -c "$dir/TOLKAR\$\$.BAT" | head -3)"

# The process ends with the lines' exit status.
start_menu
keys Down Enter
wait_for 'exit=7'

# A block whose last line starts the menu again comes back to it.
start_menu
keys Down Down
wait_for 'Back to the menu'
keys Enter
wait_for 'Go elsewhere'  # the menu again, its bar on the first item
keys Escape
wait_for 'exit=0'
screen | grep -qxF 'came-back' || fail "the lines before the menu's own did not run"

# Esc runs nothing and leaves the batch file alone.
cp "$dir/TOLKAR\$\$.BAT" "$e2e_scratch/before.bat"
start_menu
keys Escape
wait_for 'exit=0'
screen | grep -qF 'came-back' && fail "Esc ran the last block again"
cmp -s "$dir/TOLKAR\$\$.BAT" "$e2e_scratch/before.bat" || fail "Esc changed the batch file"

if [ -n "$(find "$e2e_scratch" -name pwned)" ]; then fail "a part of the directory's name ran as a command"; fi
[ $status -eq 0 ] && echo "started straight: the lines ran in the program directory, exit status theirs"
exit $status
