#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of pelorim_mask_bench side by side: before, after, before, after ... on one core,
# each run with its repetitions interleaved at random, so that a slow spell of the machine falls
# on both. Prints each run's medians (real and CPU time).
#
#   bench/mask_side_by_side.sh BEFORE_BENCH AFTER_BENCH [ROUNDS [CORE [FILTER]]]
#
# ROUNDS defaults to 2, CORE to 3, FILTER (a --benchmark_filter) to every case. A round whose
# real time is far above its CPU time shared its core with another program: leave it out.
set -euo pipefail

before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-2}
core=${4:-3}
filter=${5:-.}

for round in $(seq "$rounds"); do
  for side in before after; do
    bench=$before
    [ "$side" = after ] && bench=$after
    echo "== round $round, $side: $bench"
    taskset -c "$core" "$bench" --benchmark_enable_random_interleaving=true \
      --benchmark_repetitions=20 --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
      --benchmark_filter="$filter" 2>/dev/null | grep median
  done
done
