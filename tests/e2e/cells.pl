# The cells of a pane's text captured with its escape sequences
# (capture-pane -e), for the real-terminal tests (driver.pl, lib.sh):
#   cells(\@lines, sub { my ($row, $column, $char, $fg, $bg, $reversed) = @_; ... })
# calls the sub for each cell (1-based; the lines are UTF-8 bytes); a
# colour is "#rrggbb", "cN" (colour number N) or "-" (the terminal's own).
use strict;
use warnings;

sub cells {
  my ($lines, $cell) = @_;
  my ($fg, $bg, $reversed) = ("-", "-", 0);
  my $row = 0;
  for my $captured (@$lines) {
    ++$row;
    my $line = $captured;
    utf8::decode($line);
    my $at = 0;
    while (length $line) {
      if ($line =~ s/^\e\[([0-9;]*)m//) {
        my @p = split /;/, ($1 eq "" ? "0" : $1);
        while (@p) {
          my $p = shift @p;
          if ($p == 0) { ($fg, $bg, $reversed) = ("-", "-", 0) }
          elsif ($p == 38 || $p == 48) {
            my $kind = shift @p;
            my $v = $kind == 2 ? sprintf("#%02x%02x%02x", splice(@p, 0, 3)) : "c" . shift @p;
            if ($p == 38) { $fg = $v } else { $bg = $v }
          }
          elsif ($p >= 30 && $p <= 37) { $fg = "c" . ($p - 30) }
          elsif ($p >= 90 && $p <= 97) { $fg = "c" . ($p - 82) }
          elsif ($p == 39) { $fg = "-" }
          elsif ($p >= 40 && $p <= 47) { $bg = "c" . ($p - 40) }
          elsif ($p >= 100 && $p <= 107) { $bg = "c" . ($p - 92) }
          elsif ($p == 49) { $bg = "-" }
          elsif ($p == 7) { $reversed = 1 }
          elsif ($p == 27) { $reversed = 0 }
        }
        next;
      }
      $line =~ s/^\e[^a-zA-Z]*[a-zA-Z]// and next;
      $line =~ s/^(.)//s;
      ++$at;
      $cell->($row, $at, $1, $fg, $bg, $reversed);
    }
  }
}


1;
