#!/usr/bin/env bash
# A terminal that cannot show the screen is refused with one line on
# standard error and exit code 1, and nothing is written to it.
set -u
tolkar=${1:?usage: refused_terminals.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

# Descriptions that no installed terminfo has: cursor addressing without
# clearing to the end of a line, and a terminal that prints on paper.
cat >"$e2e_scratch/terminals.src" <<'EOF'
no-el|cursor addressing only,
    cols#80, lines#25, clear=\E[H\E[J, cup=\E[%i%p1%d;%p2%dH,
    cuu1=\E[A, cuf1=\E[C, cr=\r, ind=\n,
on-paper|printing terminal,
    hc, cols#80, cr=\r, ind=\n,
EOF
tic -o "$e2e_scratch/terminfo" "$e2e_scratch/terminals.src" || exit 1
own="TERMINFO=$e2e_scratch/terminfo"

e2e_start 90 30
cases=(
  "TERM=dumb|the terminal 'dumb' cannot place the cursor; Tolkar needs a full-screen terminal"
  "$own TERM=no-el|the terminal 'no-el' lacks what Tolkar needs (el)"
  "$own TERM=on-paper|the terminal 'on-paper' prints on paper; Tolkar needs a full-screen terminal"
  "TERM=no-such-terminal|the terminal 'no-such-terminal' is not known (TERM)"
  "-u TERM|the terminal type is not set (TERM)"
)
for case in "${cases[@]}"; do
  setting=${case%%|*} message=${case#*|}
  rm -f "$e2e_scratch/err"
  keys "clear; env $setting $tolkar //go 2>$e2e_scratch/err; echo exit=\$?" Enter
  wait_for 'exit=1'
  # The command line was cleared away: nothing but the exit code shows.
  row_becomes 1 "exit=1" && row_becomes 2 "\$" ||
    fail "$setting: the terminal shows '$(row 1)' '$(row 2)', not exit=1 and the prompt"
  [ "$(cat "$e2e_scratch/err")" = "tolkar: $message" ] ||
    fail "$setting: standard error says '$(cat "$e2e_scratch/err")'"
done
[ $status -eq 0 ] && echo "dumb, too plain, paper, unknown and unset terminals refused with one line and exit code 1"
exit $status
