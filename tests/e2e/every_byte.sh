#!/usr/bin/env bash
# A menu file that holds every byte value in its title, items, descriptions
# and blocks, among them escape sequences meant to set the terminal's title
# and to run terminal commands. On the raw output of the run (kept by
# script), every escape sequence is one of the front end's own kinds, no
# other control byte goes out, and the text is UTF-8 without C1 controls:
# the file's bytes reach the terminal as glyphs only. The chosen block's
# bytes reach the shell unchanged.
set -u
tolkar=${1:?usage: every_byte.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
command -v script >/dev/null || { echo "script (util-linux) is not installed"; exit 1; }

dir=$e2e_scratch/menus
mkdir -p "$dir"
# Items: every byte but CR and LF (line ends), Ctrl-Z (the text's end) and the
# comma (which ends an item's text) in the texts, 23 to an item, and what a
# terminal would take for commands in the first description. Item 1's
# block prints every byte a single-quoted shell word can hold into a file,
# in lines that fit the 80 characters a block line keeps.
perl -e '
  my @text = grep { $_ != 10 && $_ != 13 && $_ != 26 && $_ != 44 } 0..255;
  my $markers = ",\e]0;PWNED\a \e[6666z \x9b" . "66z \x9d" . "0;PWNED\a \ePq\e\\\\ \e[2J,\x00";
  my @items;
  my $n = 0;
  while (@text) {
    my @chunk = splice(@text, 0, 23);
    push @items, chr(65 + $n) . pack("C*", @chunk) . ($n == 0 ? $markers : ",item " . ($n + 1));
    $n++;
  }
  my @payload = grep { $_ != 0 && $_ != 10 && $_ != 13 && $_ != 26 && $_ != 39 } 0..255;
  my @block;
  while (@payload) { push @block, "printf %s \x27" . pack("C*", splice(@payload, 0, 55)) . "\x27 >>out.bin" }
  print join("\r\n", "Every byte", @items, "", @block, "echo block-ran", "");
  print join("\r\n", map { ("", "echo item-$_") } 2 .. $n), "\r\n";
' >"$dir/TOLKAR.TXT"
perl -e 'print pack("C*", grep { $_ != 0 && $_ != 10 && $_ != 13 && $_ != 26 && $_ != 39 } 0..255)' \
  >"$e2e_scratch/expected.bin"

e2e_start 90 30 "SHELL=/bin/bash" "LANG=C.UTF-8"
keys "cd '$e2e_scratch'; clear; script -q -c 'TOLKAR_DIR=menus $tolkar /go' raw.log; echo exit=\$?" Enter
wait_for 'Every byte'
# The first description, with its escape sequences shown as glyphs (ESC is ←).
wait_for '←]0;PWNED'
for _ in $(seq 11); do keys_taken Down; done  # every item's description, round to the first
wait_for '←]0;PWNED'
keys Enter
wait_for 'exit=0'
screen | grep -qxF 'block-ran' || fail "the chosen block did not run"
cmp -s "$dir/out.bin" "$e2e_scratch/expected.bin" \
  || fail "the block's bytes did not reach the shell unchanged: $(od -c "$dir/out.bin" | head -5)"
case "$(t display-message -p -t "$e2e_pane" '#{pane_title}')" in
  *PWNED*) fail "a menu text set the terminal's title" ;;
esac

# Everything the program wrote, up to the hand-off's shell.
perl -e '
  local $/;
  my $out = <STDIN>;
  $out = substr($out, 0, index($out, "block-ran")) if index($out, "block-ran") >= 0;
  # The front end'"'"'s own: cursor, colours, modes, erasing, repeating,
  # the alternate screen, keypad and character-set selection.
  (my $rest = $out) =~ s/\e\[[?>]?[0-9;]*[\@ABCDEFGHJKLPSTXZbdfhlmrt]|\e[()][0B]|\e[78=>]//g;
  my @problems;
  push @problems, sprintf("an escape sequence of no kind of its own: %s", join(" ", map { sprintf "%02x", ord } split //, $1))
    if $rest =~ /(\e.{0,12})/s;
  push @problems, sprintf("the control byte %02x", ord $1) if $rest =~ /([\x00-\x06\x09\x0b\x0c\x0e-\x1f\x7f])/;
  require Encode;
  my $text = eval { Encode::decode("UTF-8", $rest, Encode::FB_CROAK()) };
  if (!defined $text) { push @problems, "output that is not UTF-8" }
  elsif ($text =~ /([\x{80}-\x{9f}])/) { push @problems, sprintf("the C1 control %02x", ord $1) }
  print "$_\n" for @problems;
  exit(@problems ? 1 : 0);
' <"$e2e_scratch/raw.log" || fail "the raw output holds more than the front end's own sequences"

[ $status -eq 0 ] && echo "every byte of a menu file reaches the terminal as a glyph and the shell unchanged"
exit $status
