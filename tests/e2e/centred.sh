#!/usr/bin/env bash
# On a terminal larger than the screen (120 x 40) the 80 x 25 screen stands
# centred, with equal margins (give or take one cell) left in the
# terminal's own colours; the keys work; a spoiled margin comes back blank
# with Ctrl-L; through a resize to too small and back it is whole and
# centred again; after a resize to 80 x 25 it fills the terminal, and is
# centred again when the window grows; the help
# screen left at the end keeps its place on the shell's screen.
set -u
tolkar=${1:?usage: centred.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

footer="      Select with ↑ ↓ arrow keys, then <Enter> to proceed or <Esc> to exit"
e2e_worked_example "$tolkar"

# The lines (first, last) and columns (first, last) the pane shows anything
# in, and whether every cell outside them is a blank in the terminal's own
# colours.
extent() {
  screen -e -N | perl -e 'require(shift @ARGV); my @lines = <STDIN>; chomp @lines;
    my ($top, $bottom, $left, $right, $plain) = (0, 0, 0, 0, 1);
    my @cells;
    cells(\@lines, sub {
      my ($row, $column, $char, $fg, $bg, $reversed) = @_;
      push @cells, [$row, $column, $char, $bg, $reversed];
      return if $char eq " " && $bg eq "-" && !$reversed;
      $top ||= $row; $bottom = $row;
      $left = $column if !$left || $column < $left;
      $right = $column if $column > $right;
    });
    for my $cell (@cells) {
      my ($row, $column, $char, $bg, $reversed) = @$cell;
      next if $row >= $top && $row <= $bottom && $column >= $left && $column <= $right;
      $plain = 0 if $char ne " " || $bg ne "-" || $reversed;
    }
    print "$top $bottom $left $right $plain\n";' "$e2e_lib_dir/cells.pl"
}
# The screen stands centred on a terminal of COLUMNS x LINES.
expect_centred() {
  local columns=$1 lines=$2 what=$3 top bottom left right plain
  read -r top bottom left right plain <<<"$(extent)"
  [ $((bottom - top + 1)) -eq 25 ] && [ $((right - left + 1)) -eq 80 ] ||
    fail "$what: the screen is on lines $top to $bottom, columns $left to $right"
  local above=$((top - 1)) below=$((lines - bottom)) before=$((left - 1)) after=$((columns - right))
  [ $((below - above)) -ge 0 ] && [ $((below - above)) -le 1 ] &&
    [ $((after - before)) -ge 0 ] && [ $((after - before)) -le 1 ] ||
    fail "$what: margins $above above, $below below, $before left, $after right"
  [ "$plain" = 1 ] || fail "$what: something stands in the margins"
}

e2e_start 120 40 "TOLKAR_DIR=$program"
keys "clear; '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
e2e_settled
expect_centred 120 40 "at 120 x 40"
[ "$(find_text '╒═══ Main Menu')" = "51 15" ] || fail "the frame is not at column 51, line 15: $(find_text '╒═══ Main Menu')"
case "$(row 32)" in *"$footer") ;; *) fail "no footer on line 32: $(row 32)" ;; esac

keys Down
wait_for '  Spreadsheet     '
screen | grep -qF 'Edit letters and reports' && fail "Down did not move the bar"

# A margin spoiled by another writer, put back by Ctrl-L.
tty=$(t display -p -t "$e2e_pane" '#{pane_tty}')
printf '\033[3;3HSPOILED\033[38;3HSPOILED' >"$tty"
wait_for 'SPOILED'
keys C-l
text_goes 3000 SPOILED
e2e_settled
expect_centred 120 40 "after Ctrl-L"

# Too small, then larger again: whole and centred.
resize 70 20
wait_for 'needs a terminal'
resize 100 31
text_goes 3000 'needs a terminal'
wait_for 'Main Menu'
e2e_settled
expect_centred 100 31 "at 100 x 31 after too small"

# At 80 x 25 the screen is the whole terminal again.
resize 80 25
row_becomes 25 "$footer" || fail "at 80 x 25 the footer is not on line 25: $(row 25)"
e2e_settled
[ "$(extent)" = "1 25 1 80 1" ] || fail "at 80 x 25 the screen does not fill the terminal: $(extent)"
# And larger again.
resize 121 41
text_moves_to '╒═══ Main Menu' "51 16"
e2e_settled
expect_centred 121 41 "at 121 x 41 after 80 x 25"
keys Up
wait_for 'Edit letters and reports'
keys Escape
wait_for 'exit=0'

# The help screen left at the end: on the shell's screen from where its
# cursor stood, not centred.
resize 120 40
keys "clear; echo shown-before-start; '$program/tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
e2e_settled
read -r top _ left _ _ <<<"$(extent)"
[ "$left" -gt 1 ] || fail "the question's screen is not centred: it starts in column $left"
keys n
wait_for 'exit=0'
[ "$(find_text 'To start Tolkar, type:')" = "4 4" ] ||
  fail "the help screen is not where the shell's cursor stood: $(find_text 'To start Tolkar, type:')"
[ "$(row 21)" = "exit=0" ] || fail "the shell does not go on below the help screen: $(row 21)"

[ $status -eq 0 ] && echo "120 x 40: centred, keys, Ctrl-L, too small and back, 80 x 25, the help screen at the end"
exit $status
