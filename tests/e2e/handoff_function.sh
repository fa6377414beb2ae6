#!/usr/bin/env bash
# Through the shell function, in bash and in zsh, in a real terminal: the
# chosen lines run in the user's own shell, so a cd in them stays; a block
# that ends with "tolkar /go" comes back to the menu; the hand-off file is
# gone afterwards, also after Ctrl-C. The program directory (TOLKAR_DIR)
# has a blank, quotes, $, backquotes, a ; and a newline in its name.
set -u
tolkar=${1:?usage: handoff_function.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

function_file="$(cd "$(dirname "$tolkar")" && pwd)/tolkar.sh"
[ -f "$function_file" ] || { echo "no $function_file beside the program"; exit 1; }
dir="$e2e_scratch/menus it's \"\$HOME\" \`touch pwned\`; touch pwned"$'\n'"\$(touch pwned)"
mkdir -p "$dir" "$e2e_scratch/elsewhere" "$e2e_scratch/tmp"
printf '%s' "$dir" >"$e2e_scratch/dirname"
e2e_menu "$dir/TOLKAR.TXT" \
  'Function' 'Go,Go elsewhere' 'Again,Back to the menu' 'Fail,Fail on purpose' '' \
  'cd ../elsewhere' 'echo "lines-ran-$((6*7))"' '' \
  'echo came-back' 'tolkar /go' '' \
  'false'

shells=(bash)
command -v zsh >/dev/null && shells+=(zsh) || echo "zsh is not installed: bash only"
e2e_start 90 30 "TMPDIR=$e2e_scratch/tmp"
for shell in "${shells[@]}"; do
  case $shell in
    bash) keys "exec env -i TERM=\$TERM HOME=\$HOME PATH=\$PATH TMPDIR=\$TMPDIR bash --norc --noprofile" Enter ;;
    zsh) keys "exec env -i TERM=\$TERM HOME=\$HOME PATH=\$PATH TMPDIR=\$TMPDIR zsh -f" Enter ;;
  esac
  keys "PS1='$ '; . '$function_file'; export TOLKAR_DIR=\"\$(cat '$e2e_scratch/dirname')\"; cd '$e2e_scratch'; clear" Enter
  keys "echo $shell-ready" Enter
  wait_for "$shell-ready"

  # A cd in the lines stays in the user's shell.
  keys 'clear; tolkar /go; echo "status=$? pwd=$PWD"' Enter
  wait_for 'Select with'
  keys Enter
  wait_for "status=0 pwd=$e2e_scratch/elsewhere"
  screen | grep -qF 'lines-ran-42' || fail "$shell: the block's lines did not run"

  # The last line starts the menu again; Esc there leaves the lines in the
  # program directory, as the hand-off made it current, and the function
  # goes back to where it was started.
  keys "clear; tolkar /go; echo \"status=\$?\"; [ \"\$PWD\" = '$e2e_scratch/elsewhere' ] && echo back-where-started" Enter
  wait_for 'Select with'
  keys Down
  wait_for 'Back to the menu'
  keys Enter
  wait_for 'Go elsewhere'
  keys Escape
  wait_for 'status=0'
  wait_for 'back-where-started'
  screen | grep -qxF 'came-back' || fail "$shell: the lines before the menu's own did not run"

  # The function gives back the lines' status; Esc runs nothing.
  keys 'clear; tolkar /go; echo "status=$?"' Enter
  wait_for 'Select with'
  keys Down Down
  wait_for 'Fail on purpose'
  keys Enter
  wait_for 'status=1'
  keys 'clear; cd /; tolkar /go; echo "status=$? pwd=$PWD"' Enter
  wait_for 'Select with'
  keys Escape
  wait_for 'status=0 pwd=/'

  # Ctrl-C ends the program, and the function with it: nothing runs, and
  # the hand-off file is gone all the same.
  keys 'clear; tolkar /go' Enter
  wait_for 'Select with'
  keys C-c
  keys 'echo "interrupted-$((6*7))"' Enter
  wait_for 'interrupted-42'
  screen | grep -qF 'lines-ran' && fail "$shell: lines ran after Ctrl-C"

  [ -z "$(ls -A "$e2e_scratch/tmp")" ] || fail "$shell: hand-off files left behind: $(ls -A "$e2e_scratch/tmp")"
done

if [ -n "$(find "$e2e_scratch" -name pwned)" ]; then fail "a part of the directory's name ran as a command"; fi
[ $status -eq 0 ] && echo "shell function (${shells[*]}): the lines ran in the user's shell, a cd stayed"
exit $status
