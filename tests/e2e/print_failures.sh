#!/usr/bin/env bash
# Printing that fails, in a real terminal (tmux): a print command that
# stops reading shows the printer error box, and the help screen follows
# the key; one that fails while the wait window waits for it, and one that
# takes everything and then fails, are named on the terminal after the
# program; one that never ends does not hold the
# program's end, and cannot write on the terminal.
set -u
tolkar=${1:?usage: print_failures.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

program_dir=$e2e_scratch/prog
mkdir -p "$program_dir"
e2e_long_manual "$program_dir/MANUAL.DOC"

e2e_start 90 30 "TOLKAR_DIR=$program_dir"

# A command that fails while the program waits for it (a full pipe): the
# printer-wait window stays until Esc, and the end names the command. The
# command waits for a line from the test, says that it ends, and fails
# (both on pipes that the test holds open).
# It waits a second on the program: in a window of its own, beside the
# rest.
mkdir -p "$e2e_scratch/failing"
cp "$program_dir/MANUAL.DOC" "$e2e_scratch/failing/"
e2e_window failing "TOLKAR_DIR=$e2e_scratch/failing"
(
  e2e_driver
  e2e_target=$e2e_pane:failing
  mkfifo "$e2e_scratch/gate" "$e2e_scratch/ending"
  exec {gate}<>"$e2e_scratch/gate" {ending}<>"$e2e_scratch/ending"
  failing="read -r _ < $e2e_scratch/gate; echo > $e2e_scratch/ending; exit 1"
  keys "clear; TOLKAR_PRINT_COMMAND='$failing' '$tolkar'; echo exit=\$?" Enter
  wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
  keys y
  wait_for '(Waiting for printer)'
  echo go >&"$gate"
  read -r -t 10 -u "$ending" _ || fail "the print command never ended"
  # The program's wait looks at the printer again and again: a second is
  # many looks.
  sleep 1
  screen | grep -qF '(Waiting for printer)' || fail "the wait window went while the command had failed"
  keys Escape
  wait_for 'exit=0'
  screen -J | grep -qF "tolkar: the print command '$failing' failed before the end of the printout" \
    || fail "the failed command was not told: $(screen)"
  exit $status
) &
failing_check=$!

# exit 1: the command takes nothing; a write fails while the printer is ready.
keys "TOLKAR_PRINT_COMMAND='exit 1' '$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for 'Printing stopped: the printer reported an error'
screen | grep -qF 'Press a key to continue' || fail "no key line in the printer error box"
read -r -a place <<<"$(find_text 'Printing stopped')"
coloured=$(cell_colours "${place[0]:-0}" "${place[1]:-0}")
case "$coloured" in *" c124" | *" c1") ;;  # white on red, as the box shows
  *) fail "the printer error box is not on red: $coloured" ;; esac
screen | grep -qF 'exit=' && fail "the box did not wait for a key"
keys x
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || fail "no help screen after the failed printing"
screen | grep -qF 'Printing stopped' && fail "the printer error box is still on the terminal"

# A failure status after the whole job: one line on the terminal at the end.
keys "clear; TOLKAR_PRINT_COMMAND='cat > /dev/null; exit 3' '$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for 'exit=0'
screen | grep -qF "tolkar: the print command 'cat > /dev/null; exit 3' failed with status 3" \
  || fail "the failure status was not told: $(screen)"
screen | grep -qF 'To start Tolkar, type:' || fail "no help screen after the printing"

# A command that never ends and tries the terminal: the program ends at once.
short_dir=$e2e_scratch/short
mkdir -p "$short_dir"
printf 'A short manual.\r\n' >"$short_dir/MANUAL.DOC"
sleeper=$e2e_scratch/sleeper
keys "clear; TOLKAR_DIR='$short_dir' TOLKAR_PRINT_COMMAND='echo \$\$ > $sleeper; echo SCRIBBLE > /dev/tty; cat /dev/tty; exec sleep 100' '$tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
start=$(date +%s%N)
keys y
wait_for 'exit=0'
took=$((($(date +%s%N) - start) / 1000000))
# The old end waited 10 s for the command.
[ "$took" -lt 5000 ] || fail "the program's end took $took ms"
for _ in $(seq 100); do [ -s "$sleeper" ] && break; sleep 0.05; done
if [ -s "$sleeper" ]; then
  kill -0 "$(cat "$sleeper")" 2>/dev/null || fail "the print command did not keep running"
  kill "$(cat "$sleeper")" 2>/dev/null
else
  fail "the print command never ran"
fi
keys 'echo typed-after' Enter
wait_for 'typed-after'
screen | grep -qF SCRIBBLE && fail "the print command wrote on the terminal"
wait "$failing_check" || status=1
[ $status -eq 0 ] && echo "printing that fails: the error box, the status told at the end, no wait for a command that never ends"
exit $status
