#!/usr/bin/env bash
# The shipped sample menu on a 256-colour terminal, in the colours of the
# menu screen as a colour VGA shows them: the backdrop, the frame with the
# title, the bar with its hot letter, the items, the description and the
# footer; Down moves the bar and the description follows.
set -u
tolkar=${1:?usage: sample_menu.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

source_dir=${TOLKAR_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
mkdir "$e2e_scratch/program"
cp "$tolkar" "$e2e_scratch/program/tolkar"
cp "$source_dir"/samples/* "$e2e_scratch/program/"

# Title and items as the menu file has them (up to the first comma).
mapfile -t lines < <(tr -d '\r' <"$source_dir/samples/TOLKAR.TXT")
title=${lines[0]%%,*}
first=${lines[1]%%,*} first_description=${lines[1]#*,}
second=${lines[2]%%,*} second_description=${lines[2]#*,}

e2e_start 90 30
keys "clear; $e2e_scratch/program/tolkar /go; echo exit=\$?" Enter
wait_for 'Select with'
wait_for "$title"
# 256 colours: black 16, light grey 248, blue 19, red 124, white 231.
check_cells "the sample menu" \
  "the backdrop|░|0|c248 c16" \
  "the frame by the title|$title|-2|c16 c248" \
  "the title|$title|0|c16 c248" \
  "the hot letter in the bar|$first|0|c231 c124" \
  "the bar|$first|1|c248 c124" \
  "the second item|$second|1|c19 c248" \
  "the description|$first_description|0|c231 c16" \
  "the footer|Select with|0|c248 c16"
keys Down
wait_for "$second_description"
check_cells "after Down" \
  "the first item|$first|1|c19 c248" \
  "the bar|$second|1|c248 c124" \
  "the description|$second_description|0|c231 c16"
screen | grep -qF "$first_description" && fail "the first item's description is still shown"
keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "the sample menu in its colours; the bar and the description follow Down"
exit $status
