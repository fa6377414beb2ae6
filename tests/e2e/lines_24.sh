#!/usr/bin/env bash
# The whole program on a terminal of 80 x 24, the size most terminal
# emulators open with: the worked example with its footer on row 24, a
# menu of 18 items, a cascade twelve levels deep and back, the
# bad-parameter box, the help question answered No with the help screen
# and the shell's prompt after it, and the printer-wait window.
set -u
tolkar=${1:?usage: lines_24.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

footer="      Select with ↑ ↓ arrow keys, then <Enter> to proceed or <Esc> to exit"
shade() { printf '░%.0s' $(seq "$1"); }
e2e_worked_example "$tolkar"
e2e_menu "$program/UTIL.TXT" 'Utilities' 'Disk check,Check the disk' '' 'echo check'
items=()
for i in $(seq 18); do items+=("Item $(printf %02d "$i"),About item $i"); done
e2e_menu "$program/ITEMS.TXT" 'Eighteen' "${items[@]}"
for level in $(seq 12); do
  e2e_menu "$program/L$level.TXT" "Level $level" 'Deeper' '' "^l$((level + 1)).txt"
done

e2e_start 80 24
keys "clear; TOLKAR_DIR='$program' '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Main Menu'
expect_rows 8 "$(shade 29) ╒═══ Main Menu ════╕ $(shade 29)"
expect_rows 16 "$(shade 29) ╘══════════════════╛ $(shade 29)"
expect_rows 19 "$(shade 27) Edit letters and reports $(shade 27)"
expect_rows 23 "$(shade 80)"
expect_rows 24 "$footer"
keys Down Down Enter
wait_for 'Disk check'
case "$(row 1)" in "╒═══ Main Menu ════╕"*) ;; *) fail "no cascade at the top left: $(row 1)" ;; esac
expect_rows 24 "$footer"
keys Escape
row_becomes 8 "$(shade 29) ╒═══ Main Menu ════╕ $(shade 29)" || fail "after Esc: row 8 $(row 8)"
case "$(row 1)" in "╒"*) fail "the cascade stayed after Esc: $(row 1)" ;; esac
keys Escape
wait_for 'exit=0'

# Eighteen items: the frame from row 2 to row 21, the last item's
# description on row 23, the footer below it.
mv "$program/TOLKAR.TXT" "$program/MAIN.TXT"
cp "$program/ITEMS.TXT" "$program/TOLKAR.TXT"
keys "clear; TOLKAR_DIR='$program' '$program/tolkar' /go; echo exit=\$?" Enter
wait_for 'Item 18'
case "$(row 2)" in *"╒═ Eighteen ═╕"*) ;; *) fail "18 items: the frame does not start on row 2: $(row 2)" ;; esac
case "$(row 3)" in *"│  Item 01   │"*) ;; *) fail "18 items: item 1 is not on row 3: $(row 3)" ;; esac
case "$(row 20)" in *"│  Item 18   │"*) ;; *) fail "18 items: item 18 is not on row 20: $(row 20)" ;; esac
case "$(row 21)" in *"╘════════════╛"*) ;; *) fail "18 items: the frame does not end on row 21: $(row 21)" ;; esac
keys Up
row_becomes 23 "$(shade 33) About item 18 $(shade 32)" || fail "18 items: row 23: $(row 23)"
expect_rows 24 "$footer"
keys Escape
wait_for 'exit=0'

# Twelve levels deep and back: every level as it was on the way down.
cp "$program/L1.TXT" "$program/TOLKAR.TXT"
keys "clear; TOLKAR_DIR='$program' '$program/tolkar' /go; echo exit=\$?" Enter
wait_for '═ Level 1 ═'
e2e_settled
top=$(screen | sed 1d)  # row 1 holds the banner for a while
for level in $(seq 2 12); do
  keys Enter
  wait_for "═ Level $level ═"
done
e2e_settled
# Level L's frame on row L from column 7L - 6; level 11's cut at column 80.
for level in $(seq 10); do
  [ "$(find_text "╒═ Level $level ═")" = "$((7 * level - 6)) $level" ] ||
    fail "twelve levels: level $level's frame is at '$(find_text "╒═ Level $level ═")'"
done
case "$(row 11)" in *"╒═ Level 1") ;; *) fail "twelve levels: row 11 does not end in level 11's cut frame: $(row 11)" ;; esac
expect_rows 24 "$footer"
for level in $(seq 11 -1 1); do
  keys Escape
  text_goes 7500 "═ Level $((level + 1)) ═"
done
e2e_settled
[ "$(screen | sed 1d)" = "$top" ] || { fail "the top menu is not as it was after twelve levels"; screen; }
keys Escape
wait_for 'exit=0'

# The bad-parameter box.
keys "clear; TOLKAR_DIR='$program' '$program/tolkar' //go; echo exit=\$?" Enter
wait_for 'unknown command parameter'
expect_rows 9 \
  "             ╔═════════════════════════════════════════════════════╗" \
  "             ║                                                     ║" \
  "             ║ Tolkar received an unknown command parameter:  //go ║" \
  "             ║                                                     ║" \
  "             ║                  Please try again.                  ║" \
  "             ║                                                     ║" \
  "             ╚═════════════════════════════════════════════════════╝"
keys Escape
wait_for 'exit=0'

# The help question answered No: the help screen stays, the shell's next
# line on the program's row 20.
keys "clear; echo shown-before-start" Enter
wait_for 'shown-before-start'
keys "TOLKAR_DIR='$program' '$program/tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys n
wait_for 'exit=0'
first=$(screen | grep -nF 'To start Tolkar, type:' | head -1 | cut -d: -f1)
if [ -z "$first" ]; then
  fail "no help screen after No"
else
  expect_rows "$first" "   To start Tolkar, type:   tolkar /go   and press <Enter> while in the"
  [ "$(row $((first + 17)))" = "exit=0" ] || fail "exit=0 is not on the program's row 20"
  screen | grep -qF 'See Tolkar'"'"'s mini-manual for explicit instructions.' || fail "the help text's last line is missing"
fi

# The printer-wait window, while a print command takes nothing until a
# gate opens.
e2e_long_manual "$program/MANUAL.DOC"
gate=$e2e_scratch/gate
keys "clear; TOLKAR_DIR='$program' TOLKAR_PRINT_COMMAND='while [ ! -e $gate ]; do sleep 0.05; done; cat >/dev/null' '$program/tolkar'; echo exit=\$?" Enter
wait_for "Do you want to print Tolkar's Mini-Manual? (9 pages)"
keys y
wait_for '(Waiting for printer)'
place=$(find_text '(Waiting for printer)')
[ "${place#* }" = 11 ] || fail "the printer-wait window's first line is not on row 11: $place"
screen | grep -qF 'Press <Esc> to cancel.' || fail "the printer-wait window lacks its second line"
keys Escape
touch "$gate"
wait_for 'exit=0'
screen | grep -qF 'To start Tolkar, type:' || fail "no help screen after the cancelled printing"

# A terminal without colours or an alternate screen (vt100): the menu
# whole, and the help screen left on the terminal with the prompt after it.
E2E_TERM=vt100 e2e_window plain
e2e_target=$e2e_pane:plain keys "clear; TOLKAR_DIR='$program' '$program/tolkar' /go; echo exit=\$?" Enter
e2e_target=$e2e_pane:plain wait_for '═ Level 1 ═'
[ "$(e2e_target=$e2e_pane:plain row 24)" = "$footer" ] || fail "vt100: the footer is not on row 24"
e2e_target=$e2e_pane:plain keys Escape
e2e_target=$e2e_pane:plain wait_for 'exit=0'
e2e_target=$e2e_pane:plain keys "clear; TOLKAR_DIR='$program' '$program/tolkar'; echo exit=\$?" Enter
e2e_target=$e2e_pane:plain wait_for 'Mini-Manual'
e2e_target=$e2e_pane:plain keys n
e2e_target=$e2e_pane:plain wait_for 'exit=0'
e2e_target=$e2e_pane:plain screen | grep -qF 'See Tolkar'"'"'s mini-manual for explicit instructions.' ||
  fail "vt100: the help screen is not left on the terminal"
[ "$(e2e_target=$e2e_pane:plain row 20)" = "exit=0" ] || fail "vt100: exit=0 is not on the program's row 20"

[ $status -eq 0 ] && echo "80 x 24: worked example, 18 items, twelve levels, bad parameter, help, printer wait"
exit $status
