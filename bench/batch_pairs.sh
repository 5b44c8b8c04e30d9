#!/bin/bash
# SPDX-License-Identifier: MIT
# The batch tables of bench/RESULTS.md as pairs of whole processes run in turn by
# bench/paired_runs.sh (A B A B ..., the ratio taken pair by pair):
#   - PNG files: 1 000 web addresses of about 45 bytes (the lines of bench/batch_files.sh), level
#     H, 8 pixels a module, margin 2, into FOLDER on the disk; pelorim-cli against zint --batch
#     and against one qrencode process per line (each pair left out when its peer is missing);
#   - threads: 100 000 such addresses to standard output as txt, -j 1024 against -j of the
#     processor count and against -j 4.
# Single-threaded pairs run on one processor (CPU, default 7, through taskset); pairs with a
# threaded pelorim-cli run unpinned, since they are meant to use every processor.
#
#   bench/batch_pairs.sh [PELORIM_CLI] [FOLDER] [RUNS]
set -euo pipefail
cli=$(realpath "${1:-build/bin/pelorim-cli}")
folder=${2:-build/batch-pairs}
runs=${3:-5}
cpu=${CPU:-7}
pairs=$(realpath "$(dirname "$0")/paired_runs.sh")
mkdir -p "$folder"/{one,all,zint,qrencode}
cd "$folder"
python3 - <<'EOF'
import random
words = ['item', 'shop', 'news', 'data', 'docs', 'user', 'blog', 'page', 'list', 'view']
for name, count in (('lines.txt', 1000), ('lines100k.txt', 100000)):
    r = random.Random(7)
    with open(name, 'w') as f:
        for i in range(count):
            f.write('https://example.com/%s/%s/%06d?ref=%d\n' % (
                r.choice(words), r.choice(words), r.randrange(10**6), r.randrange(10**4)))
EOF
one="taskset -c $cpu $cli --batch -j 1 -o one/%d.png lines.txt"
all="$cli --batch -o all/%d.png lines.txt"
zint="taskset -c $cpu zint -b QRCODE --secure=4 --scale=4 --whitesp=2 --vwhitesp=2 --batch \
-i lines.txt -o zint/~~~~.png"
qrencode="taskset -c $cpu bash -c 'n=0; while IFS= read -r l; do n=\$((n+1)); \
qrencode -o qrencode/\$n.png \"\$l\"; done < lines.txt'"
if command -v zint >/dev/null; then
  echo "== PNG files, pelorim-cli -j 1 against zint --batch"
  "$pairs" "$runs" "$one" "$zint"
  echo "== PNG files, pelorim-cli (default -j) against zint --batch"
  "$pairs" "$runs" "$all" "$zint"
else
  echo "== zint not installed: its pairs left out"
fi
if command -v qrencode >/dev/null; then
  echo "== PNG files, pelorim-cli -j 1 against a qrencode loop"
  "$pairs" "$runs" "$one" "$qrencode"
else
  echo "== qrencode not installed: its pair left out"
fi
echo "== threads, 100 000 lines as txt, -j 1024 against -j $(nproc)"
"$pairs" "$runs" "$cli --batch -j 1024 lines100k.txt" "$cli --batch -j $(nproc) lines100k.txt"
echo "== threads, 100 000 lines as txt, -j 1024 against -j 4"
"$pairs" "$runs" "$cli --batch -j 1024 lines100k.txt" "$cli --batch -j 4 lines100k.txt"
