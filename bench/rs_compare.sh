#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Reed-Solomon coder of revision REV (default 5f573a9) against this tree's, side by side in
# one Google Benchmark run (bench/rs_compare/): ComputeParity of single blocks, Init plus every
# block of whole symbols, all 160 symbol shapes in a row, and three fields other than QR Code's.
# Compiles both with g++ -O2 (RelWithDebInfo flags), runs 30 interleaved repetitions of each case
# and prints the minimum and median per case and the ratio new / old.
# Usage: bench/rs_compare.sh [REV] [extra Google Benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rev=${1:-5f573a9}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/old/coding"
for file in finite_field.h finite_field.cpp reed_solomon.h reed_solomon.cpp; do
  git show "$rev:src/coding/$file" >"$work/old/coding/$file"
done
flags=(-std=c++20 -O2 -g -DNDEBUG)
here=$root/bench/rs_compare
g++ "${flags[@]}" -I"$work/old" -I"$root/src" -c "$here/old.cpp" -o "$work/old.o"
g++ "${flags[@]}" -Dpelorim=pelorim_old -I"$work/old" -c "$work/old/coding/finite_field.cpp" -o "$work/old_ff.o"
g++ "${flags[@]}" -Dpelorim=pelorim_old -I"$work/old" -c "$work/old/coding/reed_solomon.cpp" -o "$work/old_rs.o"
g++ "${flags[@]}" -I"$root/src" -c "$here/new.cpp" -o "$work/new.o"
g++ "${flags[@]}" -I"$root/src" -c "$root/src/coding/finite_field.cpp" -o "$work/new_ff.o"
g++ "${flags[@]}" -I"$root/src" -c "$root/src/coding/reed_solomon.cpp" -o "$work/new_rs.o"
g++ "${flags[@]}" -c "$here/main.cpp" -o "$work/main.o"
g++ "$work"/*.o -lbenchmark -lpthread -o "$work/rs_compare"
"$work/rs_compare" --benchmark_min_time=0.05 --benchmark_repetitions=30 \
  --benchmark_enable_random_interleaving=true --benchmark_out="$work/results.json" \
  --benchmark_out_format=json "$@" >/dev/null
python3 "$here/stat.py" "$work/results.json"
