#!/usr/bin/env bash
# Runs real-terminal tests (tests/e2e scripts) side by side, for those that
# spend their time waiting on the program's own timeouts rather than
# computing (and one that computes while they wait): each with the
# program's path, in its own tmux server; prints
# each one's name, result and time, its output when it failed, and fails
# when one fails.
#   e2e_side_by_side.sh PROGRAM SCRIPT...
set -u
program=${1:?usage: e2e_side_by_side.sh PROGRAM SCRIPT...}
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pids=()
for script in "$@"; do
  (
    start=$EPOCHREALTIME
    "$script" "$program" >"$scratch/${script##*/}.out" 2>&1
    echo "$? $(( (${EPOCHREALTIME/./} - ${start/./}) / 1000 ))" >"$scratch/${script##*/}.status"
  ) &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[i]}"
  name=${1##*/}
  shift
  read -r code ms <"$scratch/$name.status"
  if [ "$code" -eq 0 ]; then
    echo "${name%.sh}: passed ($ms ms): $(tail -n 1 "$scratch/$name.out")"
  else
    echo "${name%.sh}: FAILED ($ms ms, status $code):"
    sed 's/^/  /' "$scratch/$name.out"
    status=1
  fi
done
exit $status
