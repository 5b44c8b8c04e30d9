#!/bin/bash
# SPDX-License-Identifier: MIT
# Peak memory of pelorim-cli --batch (/usr/bin/time's maximum resident set size): 1 000 000 and
# 10 000 000 lines of one to eight digits (fixed seed) to standard output as txt at the default
# -j; 100 MB of "a" on standard input, one symbol (refused as too long, memory still bounded);
# 100 000 such lines at -j 1024. Output is thrown away. Scratch files go to tmpfs (/dev/shm).
#
#   bench/batch_memory.sh [PELORIM_CLI]
set -euo pipefail
cli=$(realpath "${1:-build/bin/pelorim-cli}")
scratch=$(mktemp -d /dev/shm/pelorim-batch-memory.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch" <<'PY'
import random, sys
d = sys.argv[1]
for name, count in (('digits100k.txt', 10**5), ('digits1m.txt', 10**6), ('digits10m.txt', 10**7)):
    r = random.Random(7)
    with open('%s/%s' % (d, name), 'w') as f:
        f.writelines('%d\n' % r.randrange(10 ** r.randint(1, 8)) for _ in range(count))
with open('%s/a100m.txt' % d, 'w') as f:
    f.write('a' * 100 * 1000 * 1000)
PY
peak() {
  # Prints the maximum resident set of the command in MiB, and its exit status when not 0.
  local status=0
  /usr/bin/time -f '%M' -o "$scratch/time" "$@" >/dev/null 2>&1 || status=$?
  echo "$(echo "scale=1; $(tail -n 1 "$scratch/time") / 1024" | bc) MiB$( ((status == 0)) ||
    echo " (exit status $status)")"
}
echo "$cli, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "1 000 000 lines:           $(peak "$cli" --batch "$scratch/digits1m.txt")"
echo "10 000 000 lines:          $(peak "$cli" --batch "$scratch/digits10m.txt")"
echo "100 MB of a, one symbol:   $(peak "$cli" <"$scratch/a100m.txt")"
echo "100 000 lines, -j 1024:    $(peak "$cli" --batch -j 1024 "$scratch/digits100k.txt")"
