#!/usr/bin/env bash
# The DOS package as a DOS user gets it: TOLKAR.ZIP holds APPINFO\TOLKAR.LSM
# and the program's folder PROGS\TOLKAR, every name 8.3 and every text file
# with CR LF line ends. Unpacked onto drive C:, its TOLKAR.COM started from
# its folder shows its own sample menu; Memory is chosen, and DOSBox's own
# command interpreter runs the batch file's MEM there.
set -u
. "$(dirname "$0")/lib.sh"
dos_banner=BANNER
status=0

zip=$dos_build/TOLKAR.ZIP
[ -f "$zip" ] || { echo "no $zip (cmake --build build --target dos_package)"; exit 1; }
rm "$drive/TOLKAR.COM"  # the package's own program runs
(cd "$drive" && cmake -E tar xf "$zip") || { echo "cannot unpack $zip"; exit 1; }
folder=$drive/PROGS/TOLKAR
for file in APPINFO/TOLKAR.LSM PROGS/TOLKAR/TOLKAR.COM PROGS/TOLKAR/TOLKAR.TXT PROGS/TOLKAR/UTIL.TXT \
            PROGS/TOLKAR/MANUAL.DOC; do
  [ -f "$drive/$file" ] || { echo "not in the package: $file"; status=1; }
done
while read -r name; do
  [[ $name =~ ^[A-Z0-9_$~-]{1,8}(\.[A-Z0-9_$~-]{1,3})?$ ]] || { echo "not an 8.3 name: $name"; status=1; }
done < <(cd "$drive" && find APPINFO PROGS -printf '%f\n')
for text in "$drive"/APPINFO/*.LSM "$folder"/*.TXT "$folder"/*.DOC; do
  lf=$(tr -cd '\n' < "$text" | wc -c)
  [ "$lf" -gt 0 ] && [ "$(tr -cd '\r' < "$text" | wc -c)" = "$lf" ] && [ "$(grep -c $'\r$' "$text")" = "$lf" ] \
    && [ "$(tail -c 2 "$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] \
    || { echo "not CR LF throughout: ${text#"$drive"/}"; status=1; }
done
lsm=$(tr -d '\r' < "$drive/APPINFO/TOLKAR.LSM")
version=$("$TOLKAR_BUILD_DIR/tolkar" --version)
for field in "Title: *Tolkar" "Version: *${version#Tolkar }" "Description: *." "Author: *." "Copying-policy: *." \
             "Entered-date: *[0-9]{4}-[0-9]{2}-[0-9]{2}"; do
  grep -Eq "^$field" <<<"$lsm" || { echo "TOLKAR.LSM has no line $field"; status=1; }
done
[ "$(head -n 1 <<<"$lsm")" = Begin3 ] && [ "$(tail -n 1 <<<"$lsm")" = End ] \
  || { echo "TOLKAR.LSM is not a Begin3 ... End record"; status=1; }

# Down to Memory, Enter. Behind the hand-off's keys, \P and Enter are typed
# ahead: once the batch file has run, the interpreter runs C:\P.BAT, which
# records the screen and ends DOSBox.
down=5000 enter=1C0D
cp "$dos_build/TYPEKEYS.COM" "$drive/"
printf '%s\r\n' 'C:\PROBE C:\AFTER.BIN' EXIT > "$drive/P.BAT"
dos_keys $down $enter
dos_run_lines --handoff "KEYFEED C:\\SCREENS.BIN C:\\KEYS.TXT $dos_banner" "CD \\PROGS\\TOLKAR" "TOLKAR /GO" \
  "C:\\TYPEKEYS \\P" || exit 1

menu=$("$replay" --show "$records" 2)
for text in "Tolkar Main Menu" "Directory" "Memory" "Check disk" "Edit this menu" "Utilities" \
            "How much memory is free for programs"; do
  grep -qF "$text" <<<"$menu" || { echo "the menu does not show: $text"; echo "$menu"; status=1; }
done
batch=$folder/TOLKAR\$\$.BAT
[ "$(cat "$batch" 2>/dev/null)" = $'MEM\r' ] || { echo "batch file:"; cat -A "$batch"; status=1; }
after=$("$replay" --show "$drive/AFTER.BIN" 0)
grep -qF 'C:\PROGS\TOLKAR>MEM' <<<"$after" && grep -q 'free conventional memory' <<<"$after" \
  || { echo "the interpreter did not run MEM in C:\\PROGS\\TOLKAR:"; echo "$after"; status=1; }
[ $status -eq 0 ] && echo "DOS package: unpacked, its TOLKAR.COM shows its menu and MEM ran from C:\\PROGS\\TOLKAR"
exit $status
