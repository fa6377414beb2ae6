#!/usr/bin/env bash
# --help and --version in a real terminal: the text on stdout, exit code 0,
# the terminal's screen untouched; any other spelling goes to the program.
set -u
tolkar=${1:?usage: help_version.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"

e2e_start 90 40
keys 'clear; echo shown-before-start' Enter
wait_for 'shown-before-start'
keys "$tolkar --version; echo exit=\$?" Enter
wait_for 'exit=0'
[ "$(row 3)" = 'Tolkar 1.0' ] || { echo "version row: '$(row 3)'"; status=1; }
[ "$(row 1)" = 'shown-before-start' ] || { echo "the screen changed: '$(row 1)'"; status=1; }
keys "clear; $tolkar --help | head -3; echo exit=\${PIPESTATUS[0]}" Enter
wait_for 'exit=0'
for text in 'Usage: tolkar /go [colours...]' 'tolkar --help | --version'; do
  screen | grep -qF -- "$text" || { echo "--help lacks: $text"; status=1; }
done

# The whole text, without a terminal, names what a user needs.
help=$(TERM= "$tolkar" --help </dev/null 2>&1)
for text in '/go' 'SONTAE' 'AUTOCOLOR' 'BK BL GR CY' 'TOLKAR.TXT' 'TOLKAR_DIR' 'TOLKAR_PRINT_COMMAND' \
            'NO_COLOR' '.bashrc' '.zshrc' 'tolkar.sh' '~/.config/tolkar' "$(dirname "$tolkar")"; do
  case $help in *"$text"*) ;; *) echo "--help does not mention $text"; status=1 ;; esac
done
[ "$(TERM= "$tolkar" --version extra words)" = 'Tolkar 1.0' ] || { echo "--version with more words"; status=1; }

# Another spelling is a parameter for the program, reported as typed.
keys 'clear' Enter
keys "$tolkar --Help; echo exit=\$?" Enter
wait_for 'unknown command parameter:  --Help'
keys Escape
wait_for 'exit=0'
[ $status -eq 0 ] && echo "--help and --version: on stdout, exit 0, screen untouched"
exit $status
