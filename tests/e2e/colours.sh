#!/usr/bin/env bash
# How the box's colours reach terminals of each kind: true colour in the
# VGA's own shades, 8 and 16 colours as an EGA shows them (bright white in
# bold, or as bright white itself), and none at all with NO_COLOR set (the
# monochrome display: reverse video).
set -u
tolkar=${1:?usage: colours.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

box='Tolkar received an unknown command parameter'
sixteen=$(e2e_sixteen_colours) || exit 1
e2e_start 90 30
# Settings | what row 11 (box text and its shadow) must hold. The shadow
# lies on blanks: only its background shows.
cases=(
  "COLORTERM=truecolor|[38;2;255;255;255m [48;2;170;0;0m [48;2;0;0;0m"
  "TERM=xterm|[1m [41m [40m"
  "$sixteen|[97m [41m [40m"
  "NO_COLOR=1|[7m"
)
for case in "${cases[@]}"; do
  setting=${case%%|*} wanted=${case#*|}
  keys "clear; env $setting $tolkar //go; echo exit=\$?" Enter
  wait_for "$box"
  # The row may still be on its way when its text shows.
  for _ in $(seq 50); do
    coloured=$(screen -e | sed -n 11p) missing=
    for part in $wanted; do
      case "$coloured" in *"$part"*) ;; *) missing="$missing $part" ;; esac
    done
    [ -z "$missing" ] && break
    sleep 0.1
  done
  [ -z "$missing" ] || fail "$setting: no$missing in: $coloured"
  if [ "$setting" = NO_COLOR=1 ] && screen -e | grep -qE $'\033\\[(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38;|48;)'; then
    fail "NO_COLOR: colours on the screen: $(screen -e | grep -E $'\033\\[(3[0-7]|4[0-7]|38;|48;)' | head -1)"
  fi
  keys Escape
  wait_for 'exit=0'
done
[ $status -eq 0 ] && echo "true colour, 8 and 16 colours and NO_COLOR each show the box as they should"
exit $status
