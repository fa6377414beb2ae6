#!/usr/bin/env bash
# Parameters typed in UTF-8 reach the program in code page 437, as on a PC:
# é is shown as é, a character the PC has not got as "?".
set -u
tolkar=${1:?usage: code_page.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_start 90 30 LANG=C.UTF-8
keys "clear; $tolkar café日本; echo exit=\$?" Enter
wait_for 'unknown command parameter'
line=$(screen | grep -F 'unknown command parameter')
case "$line" in
  *"parameter:  café?? ║"*) ;;
  *) fail "the parameter is not shown as café??: $line" ;;
esac
keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "a UTF-8 parameter is shown in code page 437"
exit $status
