#!/usr/bin/env bash
# The help path in a real terminal (tmux): started without a parameter,
# Tolkar asks whether to print its manual; answered No, the help screen
# follows and stays on the terminal after the program, with the shell's
# next line where the program left its cursor (row 20).
set -u
tolkar=${1:?usage: help_screen.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_start 90 30
keys 'clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
keys "$tolkar; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
screen | grep -qF 'Yes   No' || { echo "no Yes/No field"; screen; exit 1; }
keys n
wait_for 'exit=0'

expected=(
  "   To start Tolkar, type:   tolkar /go   and press <Enter> while in the"
  "   drive and directory where Tolkar resides."
  ""
  "   To start Tolkar when in a different drive/directory, type the pathname"
  "   of Tolkar.  For instance, if Tolkar resides on Drive C, directory"
  "   \\TOLKAR, then type:   c:\\tolkar\\tolkar /go   and press <Enter>."
  ""
  "   In any case, Tolkar will look for the file, 'TOLKAR.TXT', an ASCII"
  "   file containing your menu title, menu options, and the related batch"
  "   file commands."
  ""
  "   Other command parameters can be given to designate menu colors."
  ""
  "   See Tolkar's mini-manual for explicit instructions."
)
status=0
first=$(screen | grep -nF 'To start Tolkar, type:' | head -1 | cut -d: -f1)
[ -n "$first" ] || { echo "the help text is not on the terminal"; screen; exit 1; }
top=$((first - 2))  # the pane row of the program's row 1
expect_rows "$first" "${expected[@]}"
# The shell goes on in column 1 of the program's row 20.
[ "$(row $((top + 19)))" = "exit=0" ] || { echo "exit=0 is not on the program's row 20"; screen; status=1; }
screen | grep -qF "Do you want to print" && { echo "the question is still on the terminal"; status=1; }
# Rows 1 to 18 white on blue (the VGA's blue, nearest of the 256 colours).
coloured=$(screen -e | sed -n "${top},${first}p" | tr -d '\n')
case "$coloured" in *"[38;5;231m"*"[48;5;19m"*|*"[48;5;19m"*"[38;5;231m"*) ;;
  *) echo "help text not white on blue: $coloured" | cat -v; status=1 ;; esac
[ $status -eq 0 ] && echo "help path, No: the help screen stays on the terminal"
exit $status
