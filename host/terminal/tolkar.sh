# Tolkar's shell function for bash and zsh. Source this file from ~/.bashrc
# or ~/.zshrc:
#
#     . /usr/local/share/tolkar/tolkar.sh
#
# Then `tolkar /go` runs the chosen item's lines in this shell, as the DOS
# command interpreter ran the menu's batch file: a cd in them stays (lines
# that end in the program directory come back to where you were), and a
# block whose last line is `tolkar /go` comes back to the menu.
#
# The program is the tolkar beside this file (a build directory), or the
# one in the bin directory of the installation this file belongs to, or
# else the first tolkar on the PATH.

if [ -n "${ZSH_VERSION-}" ]; then
  eval '__tolkar_source=${(%):-%x}'
else
  __tolkar_source=${BASH_SOURCE[0]-}
fi
case $__tolkar_source in
  */*) __tolkar_source=${__tolkar_source%/*} ;;
  *) __tolkar_source=. ;;
esac
# "." after the path keeps a newline at its end from being cut.
__tolkar_source=$(cd -- "$__tolkar_source" 2>/dev/null && pwd -P && echo .)
__tolkar_source=${__tolkar_source%?.}
if [ -n "$__tolkar_source" ] && [ -x "$__tolkar_source/tolkar" ] && [ ! -d "$__tolkar_source/tolkar" ]; then
  __tolkar_program=$__tolkar_source/tolkar
elif [ -n "$__tolkar_source" ] && [ -x "$__tolkar_source/../../bin/tolkar" ]; then
  __tolkar_program=$__tolkar_source/../../bin/tolkar
else
  __tolkar_program=tolkar
fi
unset __tolkar_source

# The program writes the shell code for the chosen lines into a file made
# here (TOLKAR_HANDOFF names it); the file is gone before the code runs.
# The code enters the program directory (__tolkar_home) and runs the lines
# there; when they leave the shell in it, it goes back to where tolkar was
# started.
tolkar() {
  local __tolkar_file __tolkar_code __tolkar_status __tolkar_start __tolkar_home
  __tolkar_file=$(mktemp "${TMPDIR:-/tmp}/tolkar-handoff.XXXXXX") || return 1
  TOLKAR_HANDOFF=$__tolkar_file command "$__tolkar_program" "$@"
  __tolkar_status=$?
  if ! __tolkar_code=$(cat -- "$__tolkar_file" 2>/dev/null && echo .); then
    rm -f -- "$__tolkar_file"
    # The program has said what went wrong when it failed.
    [ "$__tolkar_status" -ne 0 ] || printf 'tolkar: cannot read the hand-off file %s; nothing was run\n' "$__tolkar_file" >&2
    return 1
  fi
  rm -f -- "$__tolkar_file"
  __tolkar_code=${__tolkar_code%.}
  if [ -z "$__tolkar_code" ]; then
    return "$__tolkar_status"
  fi
  __tolkar_start=$PWD
  eval "$__tolkar_code"
  __tolkar_status=$?
  if [ -n "$__tolkar_home" ] && [ "$PWD" = "$__tolkar_home" ] && [ "$PWD" != "$__tolkar_start" ]; then
    cd -- "$__tolkar_start" || :
  fi
  return "$__tolkar_status"
}
