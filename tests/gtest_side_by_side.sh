#!/usr/bin/env bash
# Runs the cases of a GoogleTest program in N processes side by side
# (GoogleTest's shards), for cases that spend their time waiting rather than
# computing; prints each process's report in turn and fails when one fails.
#   gtest_side_by_side.sh N PROGRAM ARGUMENT...
set -u
shards=${1:?usage: gtest_side_by_side.sh N PROGRAM ARGUMENT...}
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pids=()
for ((shard = 0; shard < shards; ++shard)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard "$@" >"$scratch/$shard" 2>&1 &
  pids+=($!)
done
status=0
for ((shard = 0; shard < shards; ++shard)); do
  wait "${pids[shard]}" || status=1
  cat "$scratch/$shard"
done
exit $status
