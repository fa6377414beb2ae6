#!/usr/bin/env bash
# Menu files in a real terminal: a UTF-8 file shows é as one cell, so its
# items line up and its hot letters work, and its command with 日本 runs
# with those bytes; a code page 437 file from DOS shows as it did there; a
# file with Unix line ends, as Linux editors write it, reads line by line.
set -u
tolkar=${1:?usage: utf8_menu.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

mkdir -p "$e2e_scratch/utf8" "$e2e_scratch/dos" "$e2e_scratch/unix"
e2e_menu "$e2e_scratch/utf8/TOLKAR.TXT" 'Menü' 'Plain,An ASCII item' 'Café crème,Un café' 'Übersicht,Overview' '' \
  'echo plain' '' 'mkdir -p 日本/café && cd 日本/café && pwd && echo "ran-$((6*7))"' '' 'echo overview'
printf 'Men\x81 DOS\r\nCaf\x82 DOS,\xC4\xC4 from code page 437\r\n\r\necho dos\r\n' >"$e2e_scratch/dos/TOLKAR.TXT"
printf 'Unix Menü\nFirst,From a file with Unix line ends\nSecond\n\necho first\n\necho second-ran\n' \
  >"$e2e_scratch/unix/TOLKAR.TXT"

e2e_start 90 30 "SHELL=/bin/bash" "LANG=C.UTF-8"
keys "cd '$e2e_scratch'; clear; TOLKAR_DIR=utf8 '$tolkar' /go; echo exit=\$?" Enter
wait_for 'Select with'
wait_for '═ Menü ═'
plain=$(screen | grep -F 'Plain' | head -1)
cafe=$(screen | grep -F 'Café crème' | head -1)
[ -n "$cafe" ] || fail "no item 'Café crème' on the screen"
[ "${plain%%Plain*}" = "${cafe%%Café*}" ] || fail "the items do not line up: '$plain' / '$cafe'"
[ "${#plain}" -eq "${#cafe}" ] || fail "the rows differ in width: '$plain' / '$cafe'"
keys c  # the hot letter of Café crème
wait_for 'exit=0'
screen | grep -qxF "$e2e_scratch/utf8/日本/café" || fail "the command did not run with its own bytes"
screen | grep -qxF 'ran-42' || fail "the command's last part did not run"
[ -d "$e2e_scratch/utf8/日本/café" ] || fail "no directory 日本/café: $(ls "$e2e_scratch/utf8")"
printf 'mkdir -p ??/caf\x82 && cd ??/caf\x82 && pwd && echo "ran-$((6*7))"\r\n' \
  | cmp -s - "$e2e_scratch/utf8/TOLKAR\$\$.BAT" || fail "the batch file is not as the program wrote it"

keys "clear; TOLKAR_DIR=dos '$tolkar' /go; echo exit=\$?" Enter
wait_for 'Select with'
wait_for '═ Menü DOS ═'
screen | grep -qF 'Café DOS' || fail "the code page 437 item does not show as Café"
screen | grep -qF '── from code page 437' || fail "the code page 437 description does not show its box lines"
keys Enter
wait_for 'exit=0'
screen | grep -qxF dos || fail "the code page 437 item did not run"

keys "clear; TOLKAR_DIR=unix '$tolkar' /go; echo exit=\$?" Enter
wait_for 'Select with'
wait_for '═ Unix Menü ═'
wait_for 'From a file with Unix line ends'
keys Down Enter
wait_for 'exit=0'
screen | grep -qxF second-ran || fail "the second item of the Unix file did not run"
[ $status -eq 0 ] && echo "menu files: UTF-8, code page 437 and Unix line ends shown and run"
exit $status
