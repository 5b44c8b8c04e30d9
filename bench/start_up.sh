#!/bin/bash
# SPDX-License-Identifier: MIT
# Start-up of the window: runs bench/window_start_probe RUNS times offscreen on one processor (CPU,
# default 9, through taskset) and prints each run's time from the start of main to the first
# symbol painted in the preview, their median, and the largest peak resident memory
# (/usr/bin/time's maximum resident set size) of the runs.
#
#   bench/start_up.sh [WINDOW_START_PROBE] [RUNS]
set -euo pipefail
probe=$(realpath "${1:-build-bench/bin/window_start_probe}")
runs=${2:-5}
cpu=${CPU:-9}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
times=()
peak=0
for _ in $(seq "$runs"); do
  out=$(QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' -o "$log" taskset -c "$cpu" "$probe")
  times+=("$(echo "$out" | sed -n 's/.*after \([0-9]*\) ms.*/\1/p')")
  kib=$(tail -n 1 "$log")
  ((kib > peak)) && peak=$kib
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "$runs runs on processor $cpu, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "first symbol painted after: $sorted ms (median $median ms)"
echo "peak resident memory: $(echo "scale=1; $peak / 1024" | bc) MiB"
