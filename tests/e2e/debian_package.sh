#!/usr/bin/env bash
# The Debian package as a user gets it: cpack makes
# tolkar_<version>_<architecture>.deb from the build, with the control data
# a Debian user expects (the dependencies those of the program as linked)
# and the files in their places; lintian finds no error or warning in it;
# and the program unpacked from it (dpkg-deb -x into a scratch root) says
# its version and shows the sample menu from ~/.config/tolkar of an empty
# home.
set -u
. "$(dirname "$0")/lib.sh"
build=${TOLKAR_BUILD_DIR:?TOLKAR_BUILD_DIR names the build directory}
source_dir=${TOLKAR_SOURCE_DIR:?TOLKAR_SOURCE_DIR names the source directory}
for tool in cpack dpkg-deb lintian; do
  command -v $tool >/dev/null || { echo "$tool is not installed (tools/install-deps)"; exit 1; }
done

out=$e2e_scratch/package
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$e2e_scratch/cpack.log" 2>&1 \
  || { cat "$e2e_scratch/cpack.log"; exit 1; }
version=$("$build/tolkar" --version)
version=${version#Tolkar }
deb=$out/tolkar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $deb: $(ls "$out")"; exit 1; }
# lintian takes seconds of its own: it goes on while the rest is checked.
lintian "$deb" >"$e2e_scratch/lintian.log" 2>/dev/null &
lintian_run=$!

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tolkar ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"

root=$e2e_scratch/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/tolkar
for file in usr/bin/tolkar usr/share/tolkar/tolkar.sh usr/share/doc/tolkar/copyright \
            usr/share/doc/tolkar/changelog.gz usr/share/man/man1/tolkar.1.gz; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
for sample in "$source_dir"/samples/*; do
  cmp -s "$sample" "$root/usr/share/tolkar/${sample##*/}" || fail "sample not packaged as shipped: ${sample##*/}"
done
gzip -dc "$root/usr/share/man/man1/tolkar.1.gz" | cmp -s - "$source_dir/host/terminal/tolkar.1" \
  || fail "the manual page is not the compressed tolkar.1"
[ "$(ls -A "$root")" = usr ] || fail "files outside /usr: $(ls -A "$root")"
readelf -S "$program" | grep -q '\.symtab' && fail "the packaged program is not stripped"

# Each shared library the program loads comes from a package it depends on:
# the package that has the file the library's path leads to, else the one
# that has the path itself (/lib, where /usr/lib is the real place). One
# search of dpkg's lists for all of them: each search reads them all.
depends=$(field Depends)
libraries=() paths=()
while read -r library; do
  libraries+=("$library")
  paths+=("$(readlink -f "$library")" "$library")
done < <(ldd "$program" | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p')
owners=$(dpkg-query -S "${paths[@]}" 2>/dev/null)
# The first package that has exactly the path.
owner_of() {
  local line
  while IFS= read -r line; do
    [[ $line == *": $1" ]] && { printf '%s\n' "${line%%:*}"; return; }
  done <<<"$owners"
}
for library in "${libraries[@]}"; do
  owner=$(owner_of "$(readlink -f "$library")")
  [ -n "$owner" ] || owner=$(owner_of "$library")
  [[ ", $depends" == *", $owner "* || ", $depends," == *", $owner,"* ]] \
    || fail "Depends ($depends) does not name $owner, of $library"
done

[ "$("$program" --version)" = "Tolkar $version" ] || fail "--version: $("$program" --version)"

# A user with an empty home.
e2e_first_run_in_empty_home "$program" "$source_dir" 80 25
keys Escape
wait_for 'exit=0'
grep -qF "your menu files are in $home/.config/tolkar" "$e2e_scratch/first.err" \
  || fail "first run, stderr: '$(cat "$e2e_scratch/first.err")'"

wait "$lintian_run"
grep -E '^(E|W): ' "$e2e_scratch/lintian.log" && fail "lintian reports errors or warnings"

[ $status -eq 0 ] && echo "Debian package: $(basename "$deb"), lintian clean, the unpacked program shows the sample menu"
exit $status
