#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs two or more pelorim_bench programs (for example main's build and a branch's) in turn on one
# processor, ROUNDS rounds of A B ... A B ..., each run 5 repetitions of the benchmarks that FILTER
# selects, and prints per benchmark and program the median of each round's median wall time and
# the spread over the rounds. Alternating keeps the comparison fair when the machine's speed
# drifts; a benchmark that a program lacks is left out for it.
#
# Usage: bench/side_by_side.sh FILTER NAME=PELORIM_BENCH NAME=PELORIM_BENCH ...
#   ROUNDS (default 5) and CPU (default 13, the processor taskset pins each run to) from the
#   environment.
set -euo pipefail
if (($# < 3)); then
  echo "usage: $0 FILTER NAME=PELORIM_BENCH NAME=PELORIM_BENCH ..." >&2
  exit 2
fi
filter=$1
shift
rounds=${ROUNDS:-5}
cpu=${CPU:-13}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  for program in "$@"; do
    name=${program%%=*}
    taskset -c "$cpu" "${program#*=}" --benchmark_filter="$filter" --benchmark_repetitions=5 \
      --benchmark_min_time=0.3 --benchmark_format=json >"$work/$name-$round.json" 2>/dev/null
  done
done
python3 - "$work" <<'PY'
import collections, glob, json, os, statistics, sys
medians = collections.defaultdict(lambda: collections.defaultdict(list))
names = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json")), key=os.path.getmtime):
    name = os.path.basename(path).rsplit("-", 1)[0]
    if name not in names:
        names.append(name)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]][name].append(b["real_time"] * scale[b["time_unit"]])
print(f"{'benchmark':32} {'program':10} {'median':>12} {'rounds min ... max':>24}")
for bench, by_name in medians.items():
    for name in names:
        if name in by_name:
            v = by_name[name]
            print(f"{bench:32} {name:10} {statistics.median(v):10.0f} ns "
                  f"{min(v):10.0f} ... {max(v):.0f} ns")
PY
