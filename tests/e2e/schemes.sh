#!/usr/bin/env bash
# Colour schemes on a true-colour terminal: the menu in the VGA's shades,
# then a scheme word recolours the whole screen through the DAC; the
# terminal's own colours are never touched. On a terminal of 8 or 16
# colours (an EGA) the scheme word gets the message that it needs a VGA and
# the menu goes on in the EGA's colours.
set -u
tolkar=${1:?usage: schemes.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
command -v script >/dev/null || { echo "script (util-linux) is not installed"; exit 1; }

# The program beside a menu of its own.
mkdir "$e2e_scratch/program"
cp "$tolkar" "$e2e_scratch/program/tolkar"
printf 'Test Menu\r\nAlpha,First item\r\nBeta,Second item\r\n\r\necho a\r\n\r\necho b\r\n' \
  >"$e2e_scratch/program/TOLKAR.TXT"
program=$e2e_scratch/program/tolkar

e2e_start 90 30 COLORTERM=truecolor
keys "clear; $program /go; echo exit=\$?" Enter
wait_for 'Select with'
check_cells "no scheme" \
  "the backdrop|░|0|#aaaaaa #000000" \
  "the frame|Test Menu|-2|#000000 #aaaaaa" \
  "the hot letter in the bar|Alpha|0|#ffffff #aa0000" \
  "the bar|Alpha|1|#aaaaaa #aa0000" \
  "a hot letter|Beta|0|#ffffff #aaaaaa" \
  "an item|Beta|1|#0000aa #aaaaaa" \
  "the description|First item|0|#ffffff #000000" \
  "the footer|Select with|0|#aaaaaa #000000"
keys Escape
wait_for 'exit=0'

# SONTAE sets light grey, black, red, blue and cyan; the backdrop takes cyan.
keys "clear; script -q -c '$program /go sontae' $e2e_scratch/output; echo exit=\$?" Enter
wait_for 'Select with'
check_cells "SONTAE" \
  "the backdrop|░|0|#ffaeae #3c7995" \
  "the frame|Test Menu|-2|#3c7995 #003c59" \
  "the hot letter in the bar|Alpha|0|#ffffff #ce7d7d" \
  "the bar|Alpha|1|#003c59 #ce7d7d" \
  "an item|Beta|1|#ffaeae #003c59" \
  "the description|First item|0|#ffffff #3c7995" \
  "the footer|Select with|0|#003c59 #3c7995"
keys Escape
wait_for 'exit=0'
# No palette sequence (OSC 4, 10, 11, 104...) ever went to the terminal.
if grep -qa $'\033\\]' "$e2e_scratch/output"; then
  fail "the program wrote to the terminal's palette: $(grep -ao $'\033\\][0-9]*' "$e2e_scratch/output" | sort -u | tr '\n' ' ')"
fi
keys 'echo after-the-run' Enter
wait_for 'after-the-run'
set -- $(find_text 'after-the-run')
[ "$(cell_colours 1 "$2")" = "- -" ] || fail "the shell's text afterwards is not in the terminal's own colours"

# A terminal of 8 or 16 colours is an EGA.
sixteen=$(e2e_sixteen_colours) || exit 1
for terminal in TERM=xterm "$sixteen"; do
  keys "clear; env -u COLORTERM $terminal $program /go sontae; echo exit=\$?" Enter
  wait_for "Tolkar's custom colors are available"
  wait_for 'only with color VGA monitors and adapters'
  keys Escape
  wait_for 'Select with'
  check_cells "EGA ($terminal)" \
    "the backdrop|░|0|c7 c0" \
    "an item|Beta|1|c4 c7"
  keys Escape
  wait_for 'exit=0'
done
[ $status -eq 0 ] && echo "the menu in VGA shades, SONTAE through the DAC, the palette untouched, the EGA told"
exit $status
