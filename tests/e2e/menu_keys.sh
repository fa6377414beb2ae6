#!/usr/bin/env bash
# The menus' timing and keys in a real terminal: the banner on row 1 for
# five seconds or until the first key, which is then handled; hot letters;
# Esc typed ahead on the way back (dropped only on reaching the top menu);
# the nesting-limit box after twelve menus, keys typed ahead of it dropped,
# and the same twelfth menu again after it, in double lines.
set -u
tolkar=${1:?usage: menu_keys.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_worked_example "$tolkar"
# "Deeper" opens the same menu once more: hot letter e (D is Disk tools').
e2e_menu "$program/UTIL.TXT" 'Utilities' 'Disk tools,Check disks' 'Deeper,One menu further' \
  '' 'echo disk' '' '^util.txt'

shade=$(printf '░%.0s' $(seq 80))
top_frame="$(printf '░%.0s' $(seq 29)) ╒═══ Main Menu ════╕ $(printf '░%.0s' $(seq 29))"
run_menus() {
  rm -f "$e2e_scratch/pid"
  keys "clear; $(e2e_recorded) '$program/tolkar' /go; echo exit=\$?" Enter
  program_pid >/dev/null
}
# Fails unless the program still runs (it has not left on a stray Esc).
still_running() { screen | grep -qE 'exit=[0-9]' && fail "$1: the program has ended"; }
# Waits up to 5 s until the screen shows n frames titled Utilities (the
# window and its cascade; level 11's is cut to "Utiliti").
utilities_frames() {
  for _ in $(seq 50); do
    [ "$(screen | grep -o '╒═ Utilit' | wc -l)" -eq "$1" ] && return 0
    sleep 0.1
  done
  fail "not $1 Utilities frames on the screen"
  screen
  exit 1
}

e2e_start 80 25

# The banner stands for five seconds when no key comes: in a window of its
# own, beside the rest.
e2e_window banner
(
  e2e_driver
  e2e_target=$e2e_pane:banner
  keys "clear; '$program/tolkar' /go; echo exit=\$?" Enter
  wait_for 'Tolkar 1.0'
  shown=$(date +%s%N)
  for _ in $(seq 100); do [ "$(row 1)" = "$shade" ] && break; sleep 0.1; done
  [ "$(row 1)" = "$shade" ] || fail "the banner never went: '$(row 1)'"
  gone=$(( ($(date +%s%N) - shown) / 1000000 ))
  [ "$gone" -ge 4000 ] || fail "the banner went after $gone ms, not after five seconds"
  keys Escape
  wait_for 'exit=0'
  exit $status
) &
banner_check=$!

# A key ends the banner's wait at once and is handled: Down moves the bar.
run_menus
wait_for 'Tolkar 1.0'
pressed=$(date +%s%N)
keys Down
row_becomes 1 "$shade" || fail "the banner stayed after a key: '$(row 1)'"
gone=$(( ($(date +%s%N) - pressed) / 1000000 ))
[ "$gone" -lt 2500 ] || fail "the banner went $gone ms after the key, not at once"
check_cells "Down during the banner" \
  "the bar|Spreadsheet|1|c248 c124" \
  "the first item|Word processor|0|c231 c248"

# Esc typed ahead: from the first submenu the second Esc is dropped on the
# top menu; from the second submenu it leads on to the top menu.
keys u
utilities_frames 1
keys Escape Escape
row_becomes 8 "$top_frame" || fail "two Escs from the first submenu: row 8 '$(row 8)'"
sleep 0.3
still_running "two Escs from the first submenu"
keys u
utilities_frames 1
keys e
utilities_frames 2
keys Escape Escape
row_becomes 8 "$top_frame" || fail "two Escs from the second submenu: row 8 '$(row 8)'"
row_becomes 1 "$shade" || fail "two Escs from the second submenu: the cascade stayed: '$(row 1)'"
still_running "two Escs from the second submenu"

# Twelve menus deep, one more is refused; the x typed with it is dropped, so
# the box waits for a key of its own.
keys u
utilities_frames 1
for level in $(seq 3 12); do
  keys e
  utilities_frames $((level - 1))
done
box='This version of Tolkar limits the number of menus to 12.'
keys e x
wait_for "$box"
sleep 0.5
screen | grep -qF "$box" || fail "the nesting-limit box went at a key typed ahead of it"
check_cells "the nesting-limit box" "the box|$box|0|c231 c124"
keys Enter
wait_for '╔═ Utilities ══╗'
screen | grep -qF "$box" && fail "the nesting-limit box stayed after a key"
case "$(row 11)" in *'╒═ Utiliti') ;; *) fail "level 11's frame is not cut at column 80: '$(row 11)'" ;; esac

# Twelve Escs at once lead back to the top menu (framed in double lines
# since the box), where the last is dropped.
keys Escape Escape Escape Escape Escape Escape Escape Escape Escape Escape Escape Escape
top_frame=$(sed 's/╒/╔/; s/╕/╗/' <<<"$top_frame")
row_becomes 8 "$top_frame" || fail "twelve Escs: row 8 '$(row 8)'"
sleep 0.3
still_running "twelve Escs"
keys Escape
wait_for 'exit=0'
wait "$banner_check" || status=1

[ $status -eq 0 ] && echo "menu keys in a real terminal: banner, hot letters, Esc typed ahead, nesting limit"
exit $status
