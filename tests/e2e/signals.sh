#!/usr/bin/env bash
# SIGTERM, SIGHUP and the signals whose default action ends a process
# without a terminal in mind (SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ) while the
# program waits put the terminal back (its modes exactly as before, the
# cursor shown) and end it by the signal; a file-size limit met by the
# batch file is a failed write (the file error box), not an end by SIGXFSZ;
# a SIGHUP that was ignored when it started stays ignored; SIGTSTP gives
# the shell its terminal back, and after fg the screen is drawn again; a
# signal at any moment of the start leaves the terminal as it was.
set -u
tolkar=${1:?usage: signals.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

# The program runs under sh with job control (see e2e_job_script), which
# says how it ended, or that it stopped, and whether the modes are the ones
# the shell had at the test's start.
e2e_job_script
run() { keys "sh '$e2e_scratch/run.sh' \"\$modes\" '$e2e_scratch' '$tolkar' //go $1" Enter; }

box='Tolkar received an unknown command parameter'
e2e_start 90 30
keys 'modes=$(stty -g); clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
for case in TERM:143 HUP:129 USR1:138 ALRM:142 PIPE:141 XFSZ:153; do
  signal=${case%:*} code=${case#*:}
  rm -f "$e2e_scratch/pid"
  run "$signal"
  wait_for "$box"
  kill -"$signal" "$(program_pid)"
  wait_for "$signal-status="
  screen | grep -qxF "$signal-status=$code modes-same" ||
    fail "$signal: the program did not end by the signal with the modes as before: $(screen | grep -F "$signal-status=")"
  screen | grep -qF "$box" && fail "$signal: the box is still on the terminal"
  screen | grep -qF 'shown-before-start' || fail "$signal: the terminal lost what it showed before"
  [ "$(pane_state '#{cursor_flag}')" = 1 ] || fail "$signal: the shell is left with a hidden cursor"
done

rm -f "$e2e_scratch/pid"
keys clear Enter
run STOP
wait_for "$box"
kill -TSTP "$(program_pid)"
wait_for 'STOP-status='
screen | grep -qxF 'STOP-status=148 modes-same' ||
  fail "TSTP: the program did not stop with the modes as before: $(screen | grep -F 'STOP-status=')"
keys Enter
wait_for "$box"
keys Escape
wait_for 'fg-status='
screen | grep -qxF 'fg-status=0 modes-same' || fail "after fg: $(screen | grep -F 'fg-status=')"

rm -f "$e2e_scratch/pid"
keys "clear; (trap '' HUP; $(e2e_recorded) $tolkar //go); echo ignored-status=\$?" Enter
wait_for "$box"
kill -HUP "$(program_pid)"
sleep 0.5
screen | grep -qF "$box" || fail "an ignored SIGHUP ended the program"
keys Escape
wait_for 'ignored-status=0'

# A file-size limit that the batch file meets is a failed write, as on a
# full disk: the file error box, and nothing runs.
e2e_worked_example "$tolkar"
keys "clear; (ulimit -f 0; '$program/tolkar' /go); echo limited-status=\$?" Enter
wait_for 'Main Menu'
keys Enter
wait_for "The file named 'C:"
screen | grep -qF 'TOLKAR$$.BAT' || fail "the file error box does not name the batch file"
keys Escape
wait_for 'limited-status='
screen | grep -qxF 'limited-status=0' || fail "with a file-size limit: $(screen | grep -F 'limited-status=')"
screen | grep -qxF 'word' && fail "with a file-size limit the chosen lines ran"
# A signal at any moment of the start (the handlers going in, the first
# paint) ends the program by that signal with the terminal as it was: its
# modes, its screen and its cursor. Sent after 0 to 30 ms, each delay a
# tenth longer than the last: the start of a slow build is covered too.
cat >"$e2e_scratch/starts.pl" <<'PERL'
use Time::HiRes qw(usleep);
my ($modes, @program) = @ARGV;
my ($runs, @bad) = (0);
for my $delay (0, map { int(100 * 1.1**$_) } 0 .. 60) {
  for my $signal (qw(TERM INT HUP)) {
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) { exec(@program) or exit 127 }
    usleep($delay);
    kill $signal, $pid;
    waitpid $pid, 0;
    my $ended = $? & 127;
    my $now = `stty -g`;
    chomp $now;
    $runs++;
    push @bad, "$signal after $delay us: status $?" if $ended != ($signal eq 'TERM' ? 15 : $signal eq 'INT' ? 2 : 1);
    push @bad, "$signal after $delay us: modes changed" if $now ne $modes;
  }
}
print "start-runs=$runs bad=", scalar(@bad), "\n";
print "$_\n" for @bad[0 .. ($#bad < 4 ? $#bad : 4)];
PERL
keys "clear; echo shown-before-start; perl '$e2e_scratch/starts.pl' \"\$modes\" '$tolkar' //go" Enter
# Some 190 starts: up to a minute for a slow build.
e2e_request wait 60000 "$e2e_pane" has 'start-runs=' || fail "signals during the start: no end after a minute"
screen | grep -qxF 'start-runs=186 bad=0' ||
  fail "signals during the start: $(screen | grep -A5 -F 'start-runs=')"
screen | grep -qF 'shown-before-start' || fail "signals during the start: the terminal lost what it showed"
[ "$(pane_state '#{alternate_on}')" = 0 ] || fail "signals during the start: the alternate screen is left on"
[ "$(pane_state '#{cursor_flag}')" = 1 ] || fail "signals during the start: the cursor is left hidden"

[ $status -eq 0 ] && echo "a signal at any moment of the start; SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGPIPE and SIGXFSZ restore the terminal modes; an ignored SIGHUP stays ignored; SIGTSTP and fg; a file-size limit gives the file error box"
exit $status
