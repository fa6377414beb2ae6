#!/usr/bin/env bash
# The shipped sample menus in a real terminal: the top menu with its
# descriptions, the Utilities submenu and one of its items run, and "Edit
# this menu" coming back to the menu after the editor.
set -u
tolkar=${1:?usage: sample.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
source_dir=${TOLKAR_SOURCE_DIR:?TOLKAR_SOURCE_DIR names the source directory}

program="$e2e_scratch/tolkar"
mkdir -p "$program"
cp "$tolkar" "$source_dir"/samples/* "$program/"
# The editor records what it was given to edit.
printf '#!/bin/sh\necho "edited $*" >"%s/edited"\n' "$e2e_scratch" >"$e2e_scratch/editor"
chmod +x "$e2e_scratch/editor"

e2e_start 90 30 "SHELL=/bin/bash" "EDITOR=$e2e_scratch/editor" "PATH=$program:/usr/bin:/bin"
keys "clear; tolkar /go; echo exit=\$?" Enter
wait_for 'Select with'
for text in '═ Tolkar Main Menu ═' 'Home folder' 'Disk space' 'Edit this menu' 'Utilities' \
            'Go to your home folder and list what is in it'; do
  screen | grep -qF "$text" || fail "the top menu lacks: $text"
done

# Edit this menu: the editor on TOLKAR.TXT, then the menu again.
keys Down Down
wait_for 'Edit TOLKAR.TXT, then back to the menu'
keys Enter
wait_for 'Go to your home folder'
[ "$(cat "$e2e_scratch/edited" 2>/dev/null)" = 'edited TOLKAR.TXT' ] || fail "the editor did not get TOLKAR.TXT"

# Utilities, then Date and time.
keys u
wait_for '═ Utilities ═'
for text in 'Date and time' 'Who is here' 'Busiest processes' 'Memory' 'Up time'; do
  screen | grep -qF "$text" || fail "the Utilities menu lacks: $text"
done
keys Enter
wait_for 'exit=0'
screen | grep -qE "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) " || fail "Date and time did not show the date"
[ $status -eq 0 ] && echo "sample menus: shown, submenu opened, items run, back to the menu after editing"
exit $status
