#!/usr/bin/env bash
# The help path in a real terminal (tmux) with a print command that falls
# behind (it takes no input for a while): the printer-wait window shows
# while it is busy, goes when it catches up, and the job it gets is the
# whole manual, every byte once. Then the same busy command and Esc in the
# wait window: the printing stops and the help screen follows.
set -u
tolkar=${1:?usage: help_busy_printer.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

program_dir=$e2e_scratch/prog
mkdir -p "$program_dir"
e2e_long_manual "$program_dir/MANUAL.DOC"

# The print command takes nothing until the test lets it: a line on a
# pipe that the test holds open.
mkfifo "$e2e_scratch/gate"
exec {gate}<>"$e2e_scratch/gate"
e2e_start 90 30 "TOLKAR_DIR=$program_dir" \
  "TOLKAR_PRINT_COMMAND='read -r _ < $e2e_scratch/gate; cat > $e2e_scratch/job'"
keys "'$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for '(Waiting for printer)'
screen | grep -qF 'exit=' && fail "the program ended while the print command took nothing"
echo go >&"$gate"
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || fail "no help screen after the printing"
for _ in $(seq 50); do [ -s "$e2e_scratch/job" ] && grep -q 'p. 56' "$e2e_scratch/job" && break; sleep 0.1; done
pages=$(tr -cd '\f' <"$e2e_scratch/job" | wc -c)
[ "$pages" -eq 56 ] || fail "the job holds $pages pages, not 56"
for i in 1 1500 3000; do
  [ "$(grep -ac "^Line $i *"$'\r'"\$" "$e2e_scratch/job")" -eq 1 ] || fail "line $i is not in the job once"
done

rm -f "$e2e_scratch/job"
keys "clear; '$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for '(Waiting for printer)'
keys Escape
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || fail "no help screen after the cancelled printing"
echo go >&"$gate"  # the cancelled job's command ends
[ $status -eq 0 ] && echo "help path, busy printer: the wait window while it is busy, the whole job once; Esc cancels"
exit $status
