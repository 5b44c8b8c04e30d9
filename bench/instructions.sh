#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions of one call of each benchmarked operation with callgrind. Collection is
# on only inside the driver's RunOnce* functions (--toggle-collect), so start-up, building the
# inputs and the warm-up calls are not counted. Instruction counts do not depend on machine load.
# Clearing memory is shown on its own: the C library's memset clears large blocks with one string
# instruction (rep stos), which callgrind counts once per byte although it runs far faster than
# that many instructions. The "memset" column is what the memset functions were charged, and the
# target is checked against the count without it.
#
# Usage: bench/instructions.sh [BUILD_DIR] [CASE...]
#   BUILD_DIR defaults to build-bench (configure it with: cmake --preset bench); it is built first.
#   CASES default to every case below. ANNOTATE=1 keeps the callgrind files and prints the hot
#   functions of each case (callgrind_annotate, inclusive counts).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-bench}
shift || true

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  if [ "$build_dir" != build-bench ]; then
    echo "instructions.sh: $build_dir is not configured (cmake -DPELORIM_BUILD_BENCH=ON ...)" >&2
    exit 2
  fi
  cmake --preset bench >/dev/null
fi
targets=(pelorim_instruction_driver)
if grep -q '^PELORIM_HAVE_WINDOW_DRIVER:INTERNAL=ON' "$build_dir/CMakeCache.txt" 2>/dev/null; then
  targets+=(pelorim_window_instruction_driver)
fi
cmake --build "$build_dir" -j8 --target "${targets[@]}" >/dev/null

# case, target (instructions per call, empty for none)
declare -A target=(
  [1-L]=15000 [40-L]=1200000 [40-H]=1000000 [40-L-best]=2500000 [window-v40-512]=4000000 [window-v40-512-mask]=4000000
)
cases=(1-L 1-H 10-L 10-H 25-L 25-H 40-L 40-H 1-L-best 40-L-best MeasureData WriteData
       ComputeParity-118 ComputeParity-119 ComputeParity-15 ComputeParity-16)
if [ -x "$build_dir/bin/pelorim_window_instruction_driver" ]; then
  cases+=(window-v40-512 window-v40-512-mask window-paste-longest)
fi
if (($# > 0)); then cases=("$@"); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
printf '%-22s %14s %12s %14s  %s\n' case instructions memset target result
for name in "${cases[@]}"; do
  driver="$build_dir/bin/pelorim_instruction_driver"
  case $name in window-*) driver="$build_dir/bin/pelorim_window_instruction_driver" ;; esac
  out="$work/callgrind.$name.out"
  if ! QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out" \
      --collect-atstart=no --toggle-collect='*RunOnce*' "$driver" "$name" \
      >"$work/$name.log" 2>&1; then
    echo "$name: driver failed:" >&2
    cat "$work/$name.log" >&2
    status=1
    continue
  fi
  count=$(awk '/^(summary|totals):/ {print $2; exit}' "$out")
  # Self cost of every function whose name holds "memset", all of them listed (--threshold=100).
  memset=$(callgrind_annotate --threshold=100 "$out" 2>/dev/null |
    awk '/memset/ {gsub(",", "", $1); if ($1 ~ /^[0-9]+$/) total += $1} END {print total + 0}')
  own=$((count - memset))
  limit=${target[$name]:-}
  result=""
  if [ -n "$limit" ]; then
    if ((own <= limit)); then
      result="met"
    else
      result="missed by $((own - limit)) ($((100 * (own - limit) / limit))%)"
    fi
  fi
  printf '%-22s %14s %12s %14s  %s\n' "$name" "$count" "$memset" "${limit:--}" "$result"
  if [ "${ANNOTATE:-0}" = 1 ]; then
    mkdir -p "$build_dir/callgrind"
    cp "$out" "$build_dir/callgrind/"
    callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '1,45p' | grep -v '^--' |
      sed 's/^/    /'
  fi
done
exit $status
