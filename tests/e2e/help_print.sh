#!/usr/bin/env bash
# The help path in a real terminal (tmux), printing through
# TOLKAR_PRINT_COMMAND: answered Yes, the recorded print job is the manual
# in pages of 60 lines (header, two blank lines, 54 lines of the manual, two
# blank lines, the footer with the page number, form feed and carriage
# return), and the help screen follows.
set -u
tolkar=${1:?usage: help_print.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
source_dir=${TOLKAR_SOURCE_DIR:?TOLKAR_SOURCE_DIR is not set}

# The program and its manual in a directory of their own.
program_dir=$e2e_scratch/prog
mkdir -p "$program_dir"
cp "$tolkar" "$program_dir/tolkar"
cp "$source_dir/samples/MANUAL.DOC" "$program_dir/"
job=$e2e_scratch/job.txt

e2e_start 90 30 "TOLKAR_PRINT_COMMAND='cat > $job'"
keys "$program_dir/tolkar; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys Enter  # Yes is highlighted
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || { echo "no help screen after the printing"; screen; exit 1; }

# The job as the page layout makes it from the manual.
dos_dir="C:$(printf '%s' "$program_dir" | tr '/a-z' '\\A-Z')"
header="          TOLKAR  Mini-Manual"
footer=$(printf '%-68s' "           $dos_dir\\MANUAL.DOC")
expected=$e2e_scratch/expected.txt
awk -v header="$header" -v footer="$footer" 'BEGIN { ORS = "" }
  { sub(/\r$/, ""); line[++n] = $0 }
  END {
    for (first = 1; first <= n; first += 54) {
      print header "\r\n\r\n\r\n"
      for (i = first; i < first + 54; i++) print (i <= n ? line[i] : "") "\r\n"
      print "\r\n\r\n" footer "p. " ++page "\f\r"
    }
  }' "$program_dir/MANUAL.DOC" > "$expected"

status=0
[ -s "$job" ] || { echo "nothing was recorded"; exit 1; }
if ! cmp -s "$job" "$expected"; then
  echo "the recorded job is not the manual in pages:"
  cmp "$job" "$expected"
  status=1
fi
pages=$(tr -cd '\f' < "$job" | wc -c)
if [ "$pages" -lt 8 ] || [ "$pages" -gt 10 ]; then
  echo "the manual prints to $pages pages, not 8 to 10"
  status=1
fi
[ $status -eq 0 ] && echo "help path, Yes: the manual printed in $pages pages through the print command"
exit $status
