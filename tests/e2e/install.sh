#!/usr/bin/env bash
# A fresh cmake --install into a temporary prefix: the files in their
# places (the program stripped in an optimised build), the manual page
# rendered by man -l, and the installed program run by a user with an empty
# home: the sample menu from ~/.config/tolkar, made
# on first use and said once on stderr; nothing written into the prefix.
set -u
tolkar=${1:?usage: install.sh path/to/tolkar}
. "$(dirname "$0")/lib.sh"
build=${TOLKAR_BUILD_DIR:?TOLKAR_BUILD_DIR names the build directory}
source_dir=${TOLKAR_SOURCE_DIR:?TOLKAR_SOURCE_DIR names the source directory}

prefix="$e2e_scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$e2e_scratch/install.log" 2>&1 \
  || { cat "$e2e_scratch/install.log"; exit 1; }
for file in bin/tolkar share/tolkar/tolkar.sh share/man/man1/tolkar.1.gz share/doc/tolkar/copyright; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/tolkar" ] || fail "bin/tolkar is not executable"
# An optimised build installs the program stripped.
case $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt") in
  Release|MinSizeRel)
    readelf -S "$prefix/bin/tolkar" | grep -q '\.symtab' && fail "the installed program is not stripped"
    grep -q 'Install configuration: "Release"\|Install configuration: "MinSizeRel"' "$e2e_scratch/install.log" \
      || fail "install log: $(cat "$e2e_scratch/install.log")" ;;
esac
for sample in "$source_dir"/samples/*; do
  cmp -s "$sample" "$prefix/share/tolkar/${sample##*/}" || fail "sample not installed as shipped: ${sample##*/}"
done

page=$(MANWIDTH=80 man -l "$prefix/share/man/man1/tolkar.1.gz" 2>"$e2e_scratch/man.err")
for text in 'TOLKAR(1)' 'NAME' 'tolkar - full-screen menus' 'SYNOPSIS' 'TOLKAR_DIR' '.config/tolkar' 'tolkar.sh'; do
  case $page in *"$text"*) ;; *) fail "the manual page does not show: $text" ;; esac
done
[ -s "$e2e_scratch/man.err" ] && fail "man -l complained: $(cat "$e2e_scratch/man.err")"

# A user with an empty home and no XDG_CONFIG_HOME.
e2e_first_run_in_empty_home "$prefix/bin/tolkar" "$source_dir" 90 30
config="$home/.config/tolkar"
[ -e "$config/tolkar.sh" ] && fail "the shell function was copied as a sample"
keys Down
wait_for 'How full the mounted file systems are'
keys Enter
wait_for 'exit=0'
screen | grep -q 'Filesystem' || fail "the chosen item (df -h) did not run"
[ -f "$config/TOLKAR\$\$.BAT" ] || fail "no batch file in $config"
[ "$(ls -A "$prefix/bin")" = tolkar ] || fail "bin/ holds more than the program: $(ls -A "$prefix/bin")"
[ -e "$prefix/share/tolkar/TOLKAR\$\$.BAT" ] && fail "the batch file went into share/"
expected="tolkar: your menu files are in $config (copies of the samples: "
grep -qF "$expected" "$e2e_scratch/first.err" || fail "first run, stderr: '$(cat "$e2e_scratch/first.err")'"
[ "$(wc -l <"$e2e_scratch/first.err")" -eq 1 ] || fail "more than one line on stderr: $(cat "$e2e_scratch/first.err")"

# Later runs say nothing and keep the user's own menu.
e2e_menu "$config/TOLKAR.TXT" 'My Own Menu' 'Only item' '' 'echo mine' 'pwd'
keys "clear; '$prefix/bin/tolkar' /go 2>'$e2e_scratch/second.err'; echo exit=\$?" Enter
wait_for 'My Own Menu'
keys Escape
wait_for 'exit=0'
[ -s "$e2e_scratch/second.err" ] && fail "second run, stderr: $(cat "$e2e_scratch/second.err")"
env -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/tolkar" --help | grep -qF "$config" || fail "--help does not name $config"

# The installed shell function finds the installed program, with no tolkar
# on the PATH; the line ran in the program directory and the shell is back
# where it started.
keys "clear; . '$prefix/share/tolkar/tolkar.sh'; tolkar /go; echo \"status=\$? pwd=\$PWD\"" Enter
wait_for 'My Own Menu'
keys Enter
wait_for "status=0 pwd=$home"
screen | grep -qxF mine || fail "the installed function did not run the chosen line"
screen | grep -qxF "$config" || fail "the chosen lines did not run in the program directory"

[ $status -eq 0 ] && echo "install: files in place, man page renders, the sample menu from ~/.config/tolkar"
exit $status
