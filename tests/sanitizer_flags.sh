#!/usr/bin/env bash
# A build with sanitizer flags in CMAKE_CXX_FLAGS, the way most people turn
# them on: the Linux program is linked dynamically even where a static link
# is asked for (a sanitizer's run time crashes in one before main), and the
# unit tests' sources that take the sanitizer's interface compile with the
# compiler given (g++ ships no header for the allocator's interface).
set -u
source_dir=${1:?usage: sanitizer_flags.sh SOURCE_DIR CXX}
compiler=${2:?usage: sanitizer_flags.sh SOURCE_DIR CXX}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
flags=-fsanitize=address,undefined

# Configures a scratch build (Makefiles: the link line is in link.txt),
# without the unit tests, which the link line does not depend on.
configure() {
  local build=$scratch/$1
  shift
  cmake -S "$source_dir" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" -DTOLKAR_STATIC=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" \
    > "$build.log" 2>&1 || { cat "$build.log" >&2; return 1; }
}
# The Linux program's link line in a configured scratch build.
link_line() { cat "$scratch/$1/CMakeFiles/tolkar.dir/link.txt"; }

# Both configured side by side.
configure plain &
plain_configured=$!
configure sanitized -DCMAKE_CXX_FLAGS="$flags" || exit 1
wait "$plain_configured" || exit 1
plain=$(link_line plain) || exit 1
sanitized=$(link_line sanitized) || exit 1
static_link='(^| )-static(-pie)?( |$)'
if [[ $plain =~ $static_link ]]; then
  [[ $sanitized =~ $static_link ]] && { echo "sanitizer flags given, and still linked statically: $sanitized"; status=1; }
else
  echo "(no static libtinfo here: the static program is not made at all)"
fi
grep -q 'Sanitizer flags given: the Linux program is linked dynamically' "$scratch/sanitized.log" \
  || { echo "configure did not say that the program is linked dynamically"; cat "$scratch/sanitized.log"; status=1; }

while read -r file; do
  "$compiler" -std=c++20 $flags -fsyntax-only -I"$source_dir" "$file" \
    || { echo "does not compile with $flags: ${file#"$source_dir"/}"; status=1; }
done < <(grep -l -E '__SANITIZE_ADDRESS__|address_sanitizer' "$source_dir"/tests/*.cpp)

[ $status -eq 0 ] && echo "sanitizer flags: linked dynamically, the tests' sanitizer sources compile"
exit $status
