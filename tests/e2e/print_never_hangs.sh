#!/usr/bin/env bash
# Printing never hangs the program, in a real terminal (tmux): signals in
# the printer-wait window over a print command that reads nothing, and Esc
# still ends the job; an lpstat that never answers leaves the program
# answering keys; with PATH unset an lp in the current directory is never
# run, and the end says why nothing was printed.
set -u
tolkar=${1:?usage: print_never_hangs.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
tolkar=$(realpath "$tolkar")

program_dir=$e2e_scratch/prog
mkdir -p "$program_dir"
e2e_long_manual "$program_dir/MANUAL.DOC"

e2e_start 90 30 "TOLKAR_DIR=$program_dir"

# 150 SIGWINCH in the wait window, each once the program has answered the
# one before (it paints the screen again), then Esc.
sleeper=$e2e_scratch/sleeper
keys "TOLKAR_PRINT_COMMAND='echo \$\$ > $sleeper; exec sleep 100' $(e2e_recorded) '$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
pid=$(program_pid)
keys y
wait_for '(Waiting for printer)'
for i in $(seq 150); do
  signal_answered "$pid" WINCH || { fail "no repaint after SIGWINCH $i"; break; }
done
screen | grep -qF '(Waiting for printer)' || fail "the wait window went after the signals"
keys Escape
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || fail "no help screen after the cancelled printing"
[ -s "$sleeper" ] && kill "$(cat "$sleeper")" 2>/dev/null

# An lpstat that never answers: each question is asked in the background.
bin=$e2e_scratch/bin
mkdir -p "$bin"
ln -s "$(command -v bash)" "$bin/bash"
printf '#!/bin/sh\n%s > /dev/null\n' "$(command -v cat)" >"$bin/lp"
# Each lpstat says that it started on a pipe that the test holds open.
mkfifo "$e2e_scratch/lpstat-starts"
exec {lpstat_starts}<>"$e2e_scratch/lpstat-starts"
printf '#!/bin/sh\necho started > %s/lpstat-starts\nexec %s 100\n' "$e2e_scratch" "$(command -v sleep)" >"$bin/lpstat"
chmod +x "$bin/lp" "$bin/lpstat"
keys "clear; PATH=$bin '$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for '(Waiting for printer)'
# The second question is under way (the first timed out after 3 s): a
# program that waited on it would not see a key for 3 s more.
read -r -t 15 -u "$lpstat_starts" _ && read -r -t 15 -u "$lpstat_starts" _ || fail "lpstat was not asked again"
start=$(date +%s%N)
keys Escape
wait_for 'exit=0'
took=$((($(date +%s%N) - start) / 1000000))
[ "$took" -lt 2000 ] || fail "Esc took $took ms while lpstat did not answer"
screen | grep -qF 'tolkar: nothing was printed: lpstat did not say where lp prints' \
  || fail "the end did not say why nothing was printed: $(screen)"

# PATH unset: an lp in the current directory is never run.
if [ -e /bin/lp ] || [ -e /usr/bin/lp ]; then
  echo "an lp is installed: the PATH-less look-up is not tried here"
else
  work=$e2e_scratch/work
  mkdir -p "$work"
  printf '#!/bin/sh\ntouch %s/lp-ran\ncat > /dev/null\n' "$e2e_scratch" >"$work/lp"
  chmod +x "$work/lp"
  keys "clear; cd '$work' && env -u PATH '$tolkar'; echo exit=\$?" Enter
  wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
  keys y
  wait_for '(Waiting for printer)'
  sleep 0.5
  keys Escape
  wait_for 'exit=0'
  [ -e "$e2e_scratch/lp-ran" ] && fail "the lp in the current directory ran"
  screen | grep -qF 'tolkar: nothing was printed: there is no lp on the PATH' \
    || fail "the end did not say that there is no lp: $(screen)"
fi
[ $status -eq 0 ] && echo "printing never hangs: signals and Esc in the wait window, an lpstat that never answers, no lp from the current directory"
exit $status
