#!/bin/bash
# SPDX-License-Identifier: MIT
# pelorim-cli --batch at growing thread counts: LINES short web addresses (fixed seed), one PNG
# file each at the default settings, into a scratch folder on tmpfs (/dev/shm, so that flushes to
# a disk do not hide the threads' work). Each -j is run RUNS times; the median wall time is
# printed. The files are deleted after every run.
# With BATCH_SHORT=1 the lines are instead numbers of one to seven digits (fixed seed) and the
# symbols go to standard output as txt, thrown away (/dev/null): symbols so light that the batch's
# own hand-over of lines between threads is most of the work.
#
#   bench/batch_jobs.sh [PELORIM_CLI] [LINES] [RUNS] [JOBS ...]
#
# The time should fall (or stay flat) as -j grows up to the processor count and not grow much
# beyond it.
set -euo pipefail
cli=$(realpath "${1:-build/bin/pelorim-cli}")
lines=${2:-100000}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 6 8 12 "$(nproc)" 16 32 64 256 1024)
scratch=$(mktemp -d ${BATCH_SCRATCH:-/dev/shm}/pelorim-batch-jobs.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch/lines.txt" "$lines" "${BATCH_SHORT:-0}" <<'PY'
import random, sys
r = random.Random(7)
if sys.argv[3] == '1':
    with open(sys.argv[1], 'w') as f:
        for i in range(int(sys.argv[2])):
            f.write('%d\n' % r.randrange(10 ** r.randint(1, 7)))
    sys.exit()
words = ['item', 'shop', 'news', 'data', 'docs', 'user', 'blog', 'page', 'list', 'view']
with open(sys.argv[1], 'w') as f:
    for i in range(int(sys.argv[2])):
        f.write('https://example.com/%s/%s/%06d?ref=%d\n' % (
            r.choice(words), r.choice(words), r.randrange(10**6), r.randrange(10**4)))
PY
echo "$cli, $lines lines, $runs runs a -j, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%6s  %s\n' "-j" "median wall s (all runs)"
for j in "${jobs[@]}"; do
  times=()
  for _ in $(seq "$runs"); do
    mkdir "$scratch/out"
    start=$(date +%s.%N)
    if [ "${BATCH_SHORT:-0}" = 1 ]; then
      "$cli" --batch -j "$j" "$scratch/lines.txt" >/dev/null
    else
      "$cli" --batch -j "$j" -o "$scratch/out/%d.png" "$scratch/lines.txt"
    fi
    end=$(date +%s.%N)
    rm -rf "$scratch/out"
    times+=("$(echo "$end - $start" | bc)")
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '%6s  %.2f  (%s)\n' "$j" "$median" "$sorted"
done
