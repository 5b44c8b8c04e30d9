#!/bin/bash
# SPDX-License-Identifier: MIT
# What SIGKILL leaves: RUNS batches of 100 000 PNG files, one after another into the same folder
# (tmpfs, /dev/shm), each killed with SIGKILL at a point drawn at random (fixed seed) once its
# first files are in place. After each kill the hidden temporaries (".*.tmp") and lock files
# (".pelorim-*.lock") in the folder are counted; a run that removes what earlier runs left keeps
# the count at what the last run left.
#
#   bench/sigkill_leftovers.sh [PELORIM_CLI] [RUNS]
set -euo pipefail
cli=$(realpath "${1:-build/bin/pelorim-cli}")
runs=${2:-20}
scratch=$(mktemp -d /dev/shm/pelorim-sigkill.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
seq 1 100000 | sed 's|^|https://example.com/item/|' >"$scratch/lines.txt"
mkdir "$scratch/out"
RANDOM=7
echo "$cli, $runs runs, $(nproc) processors"
printf '%4s %10s %12s %12s\n' run files temporaries "lock files"
for run in $(seq "$runs"); do
  "$cli" --batch -o "$scratch/out/%d.png" "$scratch/lines.txt" &
  pid=$!
  # Once its first files are in place (the previous runs' are replaced under the same names, so
  # wait for a file newer than the input), then 0 to 500 ms more.
  until [ -n "$(find "$scratch/out" -name '[!.]*.png' -newer "$scratch/lines.txt" -print -quit)" ]; do
    sleep 0.005
  done
  sleep "0.$(printf '%03d' $((RANDOM % 500)))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  touch "$scratch/lines.txt"
  printf '%4d %10d %12d %12d\n' "$run" "$(find "$scratch/out" -name '[!.]*.png' | wc -l)" \
    "$(find "$scratch/out" -name '.*.tmp' | wc -l)" \
    "$(find "$scratch/out" -name '.pelorim-*.lock' | wc -l)"
done
