#!/usr/bin/perl
# One tmux control-mode client for one shell of a real-terminal test (see
# lib.sh): it runs the test's tmux commands without a client process each,
# and waits on what a pane shows, woken by the pane's output (%output
# notifications) instead of looking again and again.
#
#   driver.pl SOCKET SESSION OUTPUT_FILE  <requests  >replies
#
# Each request is one line of fields separated by \x1f; each gets one reply
# line, a status (0: done, 1: the command failed or the wait ran out), and a
# command's output goes to OUTPUT_FILE, ended by a "." of its own.
#   run ARGUMENT...              a tmux command, as tmux ARGUMENT... takes it
#   wait MS TARGET has TEXT      until the pane shows TEXT (at most MS)
#   wait MS TARGET lacks TEXT    until it shows TEXT no more
#   wait MS TARGET line REGEX    until a line of it matches the Perl REGEX
#   wait MS TARGET at TEXT PLACE until TEXT first shows at PLACE, "column row"
#                                (1-based, in characters)
#   wait MS TARGET row N TEXT    until row N reads TEXT, trailing blanks removed
#   settle MS TARGET             until the pane has had no output for MS
#                                (at most 2 s)
#   signal MS TARGET PID NAME    sends signal NAME to process PID, then waits
#                                until the pane has output (at most MS)
#   cleared TARGET KEY...        types the keys, a shell command line that
#                                clears the screen first, and waits until
#                                the pane has been cleared (at most 10 s)
#   taken TARGET KEY...          types the keys, then waits until the pane
#                                shows something else than before (at most
#                                2 s: a key may change nothing) and has had
#                                no output for 20 ms
#   place TARGET TEXT            where TEXT first shows: "column row"
#                                (1-based, in characters), or nothing
#   colours TARGET COLUMN ROW    the colours of that cell (1-based) as
#                                "foreground background" as they show
#                                (swapped where the cell is reversed), a
#                                colour "#rrggbb", "cN" (colour number N) or
#                                "-" (the terminal's own); "none" off the screen
#   visible TARGET               what the pane shows as a person sees it:
#                                each cell's character and colours
#                                ("CHARfg/bg "), a blank with its background
#                                only, a line a row
use strict;
use warnings;
use Time::HiRes qw(time);
require((__FILE__ =~ s{[^/]*$}{}r) . 'cells.pl');

my ($socket, $session, $output_file) = @ARGV;
# The control-mode client, on two pipes (no module: each test shell starts
# a driver, and loading one costs more than the rest of the start).
pipe(my $from_tmux, my $tmux_out) or die "pipe: $!";
pipe(my $tmux_in, my $to_tmux) or die "pipe: $!";
my $tmux_pid = fork // die "fork: $!";
if ($tmux_pid == 0) {
  open(STDIN, '<&', $tmux_in) or die "stdin: $!";
  open(STDOUT, '>&', $tmux_out) or die "stdout: $!";
  close $_ for $from_tmux, $to_tmux, $tmux_in, $tmux_out;
  exec 'tmux', '-S', $socket, '-C', 'attach-session', '-t', $session or die "tmux: $!";
}
close $_ for $tmux_in, $tmux_out;
select((select($to_tmux), $| = 1)[0]);
$| = 1;

my $pending = '';     # bytes read from tmux, not yet a whole line
my %last_output;      # pane id -> time of its last output
my %outputs;          # pane id -> how many outputs it has had
my %clears;           # pane id -> how many outputs erased its screen
my @blocks;           # replies to commands, each [status, lines]
my $in_block;         # the reply being read
my $ended = 0;        # tmux has gone

# Reads what tmux has sent, waiting at most $wait seconds for the first of
# it (undef: as long as it takes); false when nothing came in time.
sub take_from_tmux {
  my ($wait) = @_;
  return 0 if $ended;
  my $bits = '';
  vec($bits, fileno($from_tmux), 1) = 1;
  my $ready = select(my $r = $bits, undef, undef, $wait);
  return 0 if $ready <= 0;
  my $got = sysread($from_tmux, my $bytes, 65536);
  if (!$got) { $ended = 1; return 0 }
  $pending .= $bytes;
  while ($pending =~ s/^([^\n]*)\n//) {
    my $line = $1;
    if ($in_block) {
      if ($line =~ /^%(end|error) /) {
        $in_block->[0] = $1 eq 'end' ? 0 : 1;
        push @blocks, $in_block;
        undef $in_block;
      } else {
        push @{$in_block->[1]}, $line;
      }
    } elsif ($line =~ /^%begin /) {
      $in_block = [1, []];
    } elsif ($line =~ /^%output (%\d+) (.*)/) {
      my ($id, $data) = ($1, $2);
      $last_output{$id} = time;
      ++$outputs{$id};
      ++$clears{$id} if $data =~ /\\033\[[02]?J/;
    } elsif ($line =~ /^%exit/) {
      $ended = 1;
    }
  }
  return 1;
}

# A tmux command line with each argument quoted (";" alone parts commands).
sub command_line {
  return join ' ', map { $_ eq ';' ? ';' : do { (my $q = $_) =~ s/'/'\\''/g; "'$q'" } } @_;
}

# Runs a tmux command, or commands parted by ";" (each has a reply of its
# own): (status, output lines).
sub run {
  my $replies = 1 + grep { $_ eq ';' } @_;
  print $to_tmux command_line(@_), "\n";
  my ($status, @lines) = (0);
  for (1 .. $replies) {
    until (@blocks) { take_from_tmux(undef); return (1, ["tmux has gone"]) if $ended && !@blocks }
    my $block = shift @blocks;
    $status ||= $block->[0];
    push @lines, @{$block->[1]};
  }
  return ($status, \@lines);
}

sub capture { my ($target, @flags) = @_; my ($status, $lines) = run('capture-pane', '-p', @flags, '-t', $target); return $lines }
sub pane_id { my ($status, $lines) = run('display-message', '-p', '-t', $_[0], '#{pane_id}'); return $lines->[0] // '' }

# Waits until test() is true of the pane, looking again whenever the pane
# had output (and at least every quarter second); false after $ms.
sub wait_until {
  my ($ms, $target, $test) = @_;
  my $id = pane_id($target);
  my $deadline = time + $ms / 1000;
  while (1) {
    my $seen = $outputs{$id} // 0;
    return 1 if $test->();
    my $now = time;
    return 0 if $now >= $deadline;
    my $until = $now + 0.25 < $deadline ? $now + 0.25 : $deadline;
    # Until the pane's next output (or the quarter second).
    while (($outputs{$id} // 0) == $seen) {
      my $left = $until - time;
      last if $left <= 0;
      take_from_tmux($left) or ($ended and last);
    }
    return 0 if $ended;
  }
}

# Waits until the pane has had no output for $ms, at most $limit ms.
sub settle {
  my ($ms, $target, $limit) = @_;
  my $id = pane_id($target);
  my $start = time;
  my $deadline = $start + $limit / 1000;
  while (time < $deadline && !$ended) {
    my $quiet_from = $last_output{$id} // 0;
    $quiet_from = $start if $quiet_from < $start;
    my $quiet_until = $quiet_from + $ms / 1000;
    return 1 if time >= $quiet_until;
    my $until = $quiet_until < $deadline ? $quiet_until : $deadline;
    take_from_tmux($until - time);
  }
  return 1;
}

# Where text first shows in the lines: "column row" (1-based, in
# characters), or "".
sub first_place {
  my ($lines, $text) = @_;
  utf8::decode($text);
  for my $row (0 .. $#$lines) {
    my $line = $lines->[$row];
    utf8::decode($line);
    my $at = index($line, $text);
    return ($at + 1) . ' ' . ($row + 1) if $at >= 0;
  }
  return '';
}

sub has_text { my ($lines, $text) = @_; return grep { index($_, $text) >= 0 } @$lines }

sub cell_colours {
  my ($target, $column, $row) = @_;
  my $found = 'none';
  cells(capture($target, '-e'), sub {
    my ($r, $c, $char, $fg, $bg, $reversed) = @_;
    return unless $r == $row && $c == $column && $found eq 'none';
    ($fg, $bg) = ($bg, $fg) if $reversed;
    $found = "$fg $bg";
  });
  return $found;
}

sub visible_screen {
  my ($target) = @_;
  my @rows = ('');
  cells(capture($target, '-e', '-N'), sub {
    my ($row, $column, $char, $fg, $bg, $reversed) = @_;
    push @rows, '' while @rows < $row;
    ($fg, $bg) = ($bg, $fg) if $reversed;
    $fg = "" if $char eq " ";
    my $text = "$char$fg/$bg ";
    utf8::encode($text);
    $rows[$row - 1] .= $text;
  });
  return \@rows;
}

sub answer {
  my ($status, $lines) = @_;
  open(my $out, '>', $output_file) or die "$output_file: $!";
  print $out map({ "$_\n" } @$lines), '.';
  close $out;
  print "$status\n";
}

take_from_tmux(undef) until @blocks || $ended;  # the attach command's own reply
shift @blocks;
binmode STDIN;
until ($ended) {
  # A request, reading what tmux says meanwhile.
  my $bits = '';
  vec($bits, fileno(STDIN), 1) = 1;
  vec($bits, fileno($from_tmux), 1) = 1;
  select(my $r = $bits, undef, undef, undef);
  take_from_tmux(0) if vec($r, fileno($from_tmux), 1);
  next unless vec($r, fileno(STDIN), 1);
  my $request = <STDIN>;
  last unless defined $request;
  chomp $request;
  my ($verb, @fields) = split /\x1f/, $request, -1;
  if ($verb eq 'run') {
    answer(run(@fields));
  } elsif ($verb eq 'wait') {
    my ($ms, $target, $mode, @what) = @fields;
    my $test = $mode eq 'has' ? sub { has_text(capture($target), $what[0]) }
      : $mode eq 'lacks' ? sub { !has_text(capture($target), $what[0]) }
      : $mode eq 'line' ? sub { my $regex = qr/$what[0]/; grep { /$regex/ } @{capture($target)} }
      : $mode eq 'at' ? sub { first_place(capture($target), $what[0]) eq $what[1] }
      : sub { my $row = capture($target)->[$what[0] - 1] // ''; $row =~ s/ +$//; $row eq $what[1] };
    answer(wait_until($ms, $target, $test) ? 0 : 1, []);
  } elsif ($verb eq 'settle') {
    my ($ms, $target) = @fields;
    answer(settle($ms, $target, 2000) ? 0 : 1, []);
  } elsif ($verb eq 'signal') {
    my ($ms, $target, $pid, $name) = @fields;
    my $id = pane_id($target);
    my $before = $outputs{$id} // 0;
    my $sent = kill $name, $pid;
    my $deadline = time + $ms / 1000;
    while ($sent && ($outputs{$id} // 0) == $before && !$ended) {
      my $left = $deadline - time;
      last if $left <= 0;
      take_from_tmux($left);
    }
    answer($sent && ($outputs{$id} // 0) != $before ? 0 : 1, []);
  } elsif ($verb eq 'cleared') {
    my ($target, @keys) = @fields;
    my $id = pane_id($target);
    my $before = $clears{$id} // 0;
    my ($status, $lines) = run('send-keys', '-t', $target, @keys);
    my $deadline = time + 10;
    while ($status == 0 && ($clears{$id} // 0) == $before && !$ended) {
      my $left = $deadline - time;
      last if $left <= 0;
      take_from_tmux($left);
    }
    answer($status, $lines);
  } elsif ($verb eq 'taken') {
    my ($target, @keys) = @fields;
    my $before = join "\n", @{capture($target, '-e')};
    my ($status, $lines) = run('send-keys', '-t', $target, @keys);
    if ($status == 0) {
      wait_until(2000, $target, sub { join("\n", @{capture($target, '-e')}) ne $before });
      settle(20, $target, 2000);
    }
    answer($status, $lines);
  } elsif ($verb eq 'place') {
    my ($target, $text) = @fields;
    my $place = first_place(capture($target), $text);
    answer(0, $place eq '' ? [] : [$place]);
  } elsif ($verb eq 'colours') {
    answer(0, [cell_colours(@fields)]);
  } elsif ($verb eq 'visible') {
    answer(0, visible_screen($fields[0]));
  } else {
    answer(1, ["driver.pl: no such request: $verb"]);
  }
}
print $to_tmux "detach-client\n" unless $ended;
close $to_tmux;
waitpid $tmux_pid, 0;
