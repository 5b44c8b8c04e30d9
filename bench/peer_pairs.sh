#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cases where a shell user meets a QR tool, pelorim-cli beside its peers in one hyperfine run
# each (the programs in turn, pinned to one processor), ROUNDS rounds; prints per case and program
# the median wall time of each round and the ratios of ours to the peer's.
#
#   bench/peer_pairs.sh [PELORIM_CLI [EARLIER_PELORIM_CLI]]   (default: build/bin/pelorim-cli)
#
# Each PELORIM_CLI needs its pelorim-read and pelorim-read-zbar beside it (for --verify; without
# the second, --verify reads with one reader and its times mean little). Cases: a short address to
# text (qrencode -t ASCII), to PNG on standard output and to a PNG file on the disk (qrencode,
# the same picture: level L, 3 px a module, margin 4), version 40-L (2953 bytes) to PNG at 4 px a
# module (qrencode -8), --verify of version 40-L at 8 and 16 px a module (ours only), and
# BATCH_LINES (default 10000) web addresses (fixed seed) to PNG files at level L, 4 px, margin 4,
# -j 1, into FOLDER (default a new folder under the current one, so on its disk) beside zint
# --batch. ROUNDS (default 3), CPU (default 13) and FOLDER from the environment.
#
# Needs hyperfine, python3, qrencode, zint.
set -euo pipefail

cli=$(realpath "${1:-build/bin/pelorim-cli}")
earlier=''
[ -z "${2:-}" ] || earlier=$(realpath "$2")
rounds=${ROUNDS:-3}
cpu=${CPU:-13}
lines=${BATCH_LINES:-10000}
for tool in hyperfine python3 qrencode zint; do
  command -v "$tool" >/dev/null || { echo "peer_pairs: $tool is missing" >&2; exit 2; }
done
folder=${FOLDER:-$(mktemp -d "$PWD/peer-pairs.XXXXXX")}
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
cd "$folder"

sentence='the quick brown fox jumps over the lazy dog, then naps in the warm afternoon sun; '
long=''
while ((${#long} < 2953)); do long+=$sentence; done
printf '%s' "${long:0:2953}" >long.txt
python3 - "$lines" <<'PY'
import random, sys
r = random.Random(21)
letters = 'abcdefghijklmnopqrstuvwxyz0123456789'
with open('lines.txt', 'w') as f:
    for _ in range(int(sys.argv[1])):
        f.write('https://example.com/' + ''.join(r.choice(letters) for _ in range(25)) + '\n')
PY

address=https://example.com/
ours=("$cli")
[ -z "$earlier" ] || ours=("$earlier" "$cli")

# case NAME RUNS PEER_COMMAND_OR_EMPTY OURS_ARGUMENTS: one hyperfine run a round, medians in ms.
case_() {
  local name=$1 runs=$2 peer=$3 arguments=$4 prepare=${5:-}
  local commands=()
  [ -z "$peer" ] || commands+=("$peer")
  for program in "${ours[@]}"; do commands+=("$program $arguments"); done
  local options=(-N --warmup 3 --runs "$runs" --output=pipe)
  [ -z "$prepare" ] || options=(--warmup 1 --runs "$runs" --output=pipe --prepare "$prepare")
  for ((round = 1; round <= rounds; ++round)); do
    taskset -c "$cpu" hyperfine "${options[@]}" --export-json "$name-$round.json" \
      "${commands[@]}" >/dev/null 2>&1
  done
  python3 - "$name" "$rounds" "${#commands[@]}" "$([ -n "$peer" ] && echo 1 || echo 0)" <<'PY'
import json, statistics, sys
name, rounds, count, has_peer = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1'
medians = [[] for _ in range(count)]
for r in range(1, rounds + 1):
    results = json.load(open(f'{name}-{r}.json'))['results']
    for i, result in enumerate(results):
        medians[i].append(statistics.median(result['times']) * 1000)
cells = [' / '.join('%.2f' % m for m in column) for column in medians]
line = f'| {name} | ' + ' | '.join(cells)
if has_peer:
    ratios = [' / '.join('%.2f' % (o / p) for o, p in zip(column, medians[0]))
              for column in medians[1:]]
    line += ' | ' + ' | '.join(ratios)
print(line + ' |')
PY
}

echo "| case (ms, one median per round) | peer | ${earlier:+earlier | }pelorim-cli | ratios to the peer |"
echo "|---|---|---|---|"
case_ "address to text" 300 "qrencode -t ASCII -o /dev/null $address" "-t txt -o /dev/null $address"
case_ "address to PNG, standard output" 300 "qrencode -t PNG -l L -s 3 -m 4 -o - $address" \
  "-t png -l L --scale 3 --margin 4 -o - $address"
case_ "address to PNG file" 200 "qrencode -t PNG -l L -s 3 -m 4 -o $folder/q.png $address" \
  "-t png -l L --scale 3 --margin 4 -o $folder/p.png $address"
case_ "40-L to PNG at 4 px" 60 "qrencode -8 -t PNG -l L -s 4 -m 4 -r long.txt -o -" \
  "-t png -l L --scale 4 --margin 4 -r long.txt -o -"
case_ "40-L --verify at 8 px" 20 "" "--verify -l L --scale 8 -r long.txt -o $folder/v.png"
case_ "40-L --verify at 16 px" 20 "" "--verify -l L --scale 16 -r long.txt -o $folder/v.png"
case_ "$lines addresses to PNG files, -j 1" 3 \
  "zint -b QRCODE --secure=1 --scale=2 --whitesp=4 --vwhitesp=4 --batch -i lines.txt -o o/~~~~~.png" \
  "--batch -j 1 -l L --scale 4 --margin 4 -o o/%05d.png lines.txt" "rm -rf o; mkdir o"
