#!/usr/bin/env bash
# The Linux program in a real terminal (tmux): started with an unknown
# parameter it shows the message box, waits for a key and leaves the
# terminal as it was before the start.
set -u
tolkar=${1:?usage: bad_parameter.sh path/to/tolkar}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }

socket=$(mktemp -u "${TMPDIR:-/tmp}/tolkar-e2e-XXXXXX")
t() { tmux -S "$socket" "$@"; }
trap 't kill-server >/dev/null 2>&1; rm -f "$socket"' EXIT

screen() { t capture-pane -t e2e -p; }
# Waits up to 10 s for the terminal to show the text.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "the terminal never showed: $1"
  screen
  exit 1
}

t new-session -d -s e2e -x 90 -y 30 "env -i TERM=xterm-256color HOME=/tmp PATH=/usr/bin:/bin bash --norc --noprofile"
t send-keys -t e2e 'PS1="$ "; clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
t send-keys -t e2e "$tolkar //go; echo exit=\$?" Enter
wait_for 'unknown command parameter'

expected=(
  "             ╔═════════════════════════════════════════════════════╗"
  "             ║                                                     ║"
  "             ║ Tolkar received an unknown command parameter:  //go ║"
  "             ║                                                     ║"
  "             ║                  Please try again.                  ║"
  "             ║                                                     ║"
  "             ╚═════════════════════════════════════════════════════╝"
)
mapfile -t rows < <(screen)
status=0
for i in "${!expected[@]}"; do
  row=$((9 + i))
  got=$(printf '%s' "${rows[$((row - 1))]}" | sed 's/ *$//')
  if [ "$got" != "${expected[$i]}" ]; then
    echo "row $row: got      '$got'"
    echo "row $row: expected '${expected[$i]}'"
    status=1
  fi
done
# Box in white on red, shadow in dark grey.
coloured=$(t capture-pane -t e2e -p -e | sed -n 11p)
case "$coloured" in *"[97m"*"[41m"*) ;; *) echo "box not white on red: $coloured"; status=1 ;; esac
case "$coloured" in *"[90m"*"[40m"*) ;; *) echo "no dark grey shadow: $coloured"; status=1 ;; esac

t send-keys -t e2e Escape
wait_for 'exit=0'
if screen | grep -qF 'unknown command parameter'; then
  echo "the box is still on the terminal after the program ended"
  status=1
fi
screen | grep -qF 'shown-before-start' || { echo "the terminal lost what it showed before"; status=1; }
[ $status -eq 0 ] && echo "bad-parameter box in a real terminal: as laid out, terminal restored"
exit $status
