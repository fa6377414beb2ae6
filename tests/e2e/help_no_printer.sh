#!/usr/bin/env bash
# The help path in a real terminal (tmux) with no printer at all (no lp on
# the PATH, no TOLKAR_PRINT_COMMAND): answered Yes, the printer-wait window
# appears, Esc cancels the printing, the help screen follows, and one line
# after the program says why nothing was printed.
set -u
tolkar=${1:?usage: help_no_printer.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
source_dir=${TOLKAR_SOURCE_DIR:?TOLKAR_SOURCE_DIR is not set}

program_dir=$e2e_scratch/prog
mkdir -p "$program_dir" "$e2e_scratch/bin"
cp "$tolkar" "$program_dir/tolkar"
cp "$source_dir/samples/MANUAL.DOC" "$program_dir/"
ln -s "$(command -v bash)" "$e2e_scratch/bin/bash"  # the PATH holds nothing else

e2e_start 90 30 "PATH=$e2e_scratch/bin"
keys "$program_dir/tolkar; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for '(Waiting for printer)'
status=0
screen | grep -qF 'Press <Esc> to cancel.' || { echo "no Esc line in the wait window"; status=1; }
# Yellow on magenta as the window shows: the VGA's shades, nearest of the
# 256 colours.
read -r -a place <<<"$(find_text '(Waiting for printer)')"
coloured=$(cell_colours "${place[0]:-0}" "${place[1]:-0}")
[ "$coloured" = "c227 c127" ] || { echo "wait window not yellow on magenta: $coloured"; status=1; }
sleep 1
screen | grep -qF '(Waiting for printer)' || { echo "the wait window went away by itself"; status=1; }
keys Escape
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || { echo "no help screen after the cancelled printing"; status=1; }
screen | grep -qF 'Waiting for printer' && { echo "the wait window is still on the terminal"; status=1; }
screen | grep -qF 'tolkar: nothing was printed: there is no lp on the PATH' \
  || { echo "the end did not say why nothing was printed"; status=1; }
[ $status -eq 0 ] && echo "help path, no printer: the printer-wait window, Esc cancels"
exit $status
