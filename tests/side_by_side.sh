#!/usr/bin/env bash
# Runs test scripts (those of tests/e2e, of tests/dosbox) side by side, for
# tests that spend much of their time waiting on the program's own timing
# rather than computing: each given ARGUMENT (the program's path, the DOS
# build's directory), at most N at once (all at once without -j), started
# in the order given; prints each one's name, result and time, its output
# when it failed, and fails when one fails.
#   side_by_side.sh [-j N] ARGUMENT SCRIPT...
set -u
usage='usage: side_by_side.sh [-j N] ARGUMENT SCRIPT...'
at_once=0
if [ "${1:-}" = -j ]; then
  at_once=${2:?$usage}
  shift 2
fi
argument=${1:?$usage}
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pids=()
running=0
for script in "$@"; do
  if [ "$at_once" -gt 0 ] && [ "$running" -ge "$at_once" ]; then
    wait -n
    running=$((running - 1))
  fi
  (
    start=$EPOCHREALTIME
    "$script" "$argument" >"$scratch/${script##*/}.out" 2>&1
    echo "$? $(( (${EPOCHREALTIME/./} - ${start/./}) / 1000 ))" >"$scratch/${script##*/}.status"
  ) &
  pids+=($!)
  running=$((running + 1))
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[i]}"
  name=${1##*/}
  shift
  code=none ms=?
  read -r code ms <"$scratch/$name.status"
  if [ "$code" = 0 ]; then
    echo "${name%.sh}: passed ($ms ms): $(tail -n 1 "$scratch/$name.out")"
  else
    echo "${name%.sh}: FAILED ($ms ms, status $code):"
    sed 's/^/  /' "$scratch/$name.out"
    status=1
  fi
done
exit $status
