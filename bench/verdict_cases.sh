#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The verdict over the window's whole range: versions 1-40 x levels L/M/Q/H x the window's four
# picture sizes (128, 200, 256, 512), 640 symbols, each filled to about 60 % of its capacity with
# the same pseudo-random base64 text and read back by pelorim-cli --verify --info. Prints one
# line per symbol (version level size verdict reasons) to the file given, then the counts:
# readable, unreadable with a reason, unreadable without a reason, unknown.
# Usage: bench/verdict_cases.sh BUILD_BIN_DIR OUT_FILE
set -euo pipefail
bin=${1:?the folder holding pelorim-cli}
out=${2:?a file for the per-symbol lines}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 3000 characters of base64 from a fixed seed: every run encodes the same texts.
text=$(python3 -c 'import base64,random; r=random.Random(20); print(base64.b64encode(bytes(r.randrange(256) for _ in range(2400))).decode())')
: >"$out"
for version in $(seq 1 40); do
  for level in L M Q H; do
    capacity=$("$bin/pelorim-cli" -V "$version" -l "$level" --info -t txt -o "$work/probe.txt" x 2>&1 |
      sed -n 's/.*"capacity_bits":\([0-9]*\).*/\1/p')
    length=$((capacity * 6 / 10 / 8))
    for size in 128 200 256 512; do
      info=$("$bin/pelorim-cli" -V "$version" -l "$level" -s "$size" --verify --info \
        -o "$work/symbol.bmp" "${text:0:$length}" 2>&1 | grep '^{' || true)
      readable=$(sed -n 's/.*"readable":\([a-z]*\).*/\1/p' <<<"$info")
      reasons=$(sed -n 's/.*"reasons":\[\(.*\)\].*/\1/p' <<<"$info")
      echo "$version $level $size ${readable:-none} ${reasons:-}" >>"$out"
    done
  done
done
awk '{ if ($4 == "true") r++; else if ($4 == "false" && NF > 4) w++; else if ($4 == "false") n++; else u++ }
     END { printf "readable %d, unreadable with a reason %d, unreadable without a reason %d, unknown %d\n", r, w, n, u }' "$out"
