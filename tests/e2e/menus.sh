#!/usr/bin/env bash
# The menus in a real terminal (tmux): the top menu drawn, a submenu opened
# in the cascade and left with Esc, Esc leaving the program with the
# terminal as it was, and a chosen item written to TOLKAR$$.BAT.
set -u
tolkar=${1:?usage: menus.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

program=$e2e_scratch/menus
mkdir -p "$program"
cp "$tolkar" "$program/tolkar"
printf 'Main Menu\r\nSay hello,Prints a greeting\r\nMore,A submenu\r\n\r\necho hello\r\n\r\n^sub.txt\r\n' \
  >"$program/TOLKAR.TXT"
printf 'Sub\r\nLeaf\r\n\r\necho leaf\r\n' >"$program/SUB.TXT"

status=0
expect_row() {  # row, expected text (trailing blanks removed)
  local got
  got=$(row "$1")
  if [ "$got" != "$2" ]; then
    echo "row $1: got      '$got'"
    echo "row $1: expected '$2'"
    status=1
  fi
}

e2e_start 80 25
keys 'clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
keys "cd / && '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
shade=$(printf '░%.0s' $(seq 32))
expect_row 9 "$shade ╒═ Main Menu ═╕ ${shade%░}"
expect_row 11 "$shade │  Say hello  │ ${shade%░}"
expect_row 13 "$shade │  More       │ ${shade%░}"
expect_row 15 "$shade ╘═════════════╛ ${shade%░}"
expect_row 25 "      Select with ↑ ↓ arrow keys, then <Enter> to proceed or <Esc> to exit"
screen | grep -qF ' Prints a greeting ' || { echo "no description line"; status=1; }

keys Down Enter
wait_for '═ Sub ═'
case "$(row 1)" in "╒═ Main Menu ═╕░"*) ;; *) echo "no cascade at the top left: $(row 1)"; status=1 ;; esac
keys Escape
row_becomes 9 "$shade ╒═ Main Menu ═╕ ${shade%░}"
expect_row 9 "$shade ╒═ Main Menu ═╕ ${shade%░}"
case "$(row 1)" in "╒"*) echo "the cascade stayed after Esc: $(row 1)"; status=1 ;; esac
keys Escape
wait_for 'exit=0'
screen | grep -qF 'shown-before-start' || { echo "the terminal lost what it showed before"; status=1; }
screen | grep -qF 'Main Menu' && { echo "the menu is still on the terminal"; status=1; }

# A chosen item: its block in the batch file beside the program, CR LF ended.
keys 'clear' Enter
keys "cd / && '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
keys Enter
wait_for 'exit=0'
bytes=$(od -An -c "$program/TOLKAR\$\$.BAT" | tr -s ' ')
[ "$bytes" = " e c h o h e l l o \r \n" ] || { echo "batch file: '$bytes'"; status=1; }

[ $status -eq 0 ] && echo "menus in a real terminal: drawn, cascade, Esc, batch file"
exit $status
