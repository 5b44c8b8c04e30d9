#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# PNG file sizes of pelorim-cli beside qrencode, zint and segno for the same symbols, in one run.
#
#   bench/png_sizes.sh [PELORIM_CLI [EARLIER_PELORIM_CLI]]   (default: build/bin/pelorim-cli)
#
# With a second tool (an earlier build) its sizes for the same symbols are shown first.
#
# Each symbol is made by every tool with the same data (one byte-mode segment), version, level,
# mask and a margin of 2 modules, at 1, 4 and 8 pixels a module. qrencode cannot be told a mask:
# its own choice is found first (the one of our eight masks whose picture equals its picture) and
# given to the others. Every peer's picture is then compared pixel for pixel with ours
# (ImageMagick's `compare -metric AE`), so that the sizes are of the same picture; a difference is
# shown in the table. Prints a Markdown table: sizes in bytes, and ours over the smallest peer.
#
# Needs qrencode, zint, python3-segno (run with /usr/bin/python3) and imagemagick.
set -euo pipefail

cli=$(realpath "${1:-build/bin/pelorim-cli}")
earlier=''
[ -z "${2:-}" ] || earlier=$(realpath "$2")
python=/usr/bin/python3
for tool in qrencode zint compare "$python"; do
  command -v "$tool" >/dev/null || { echo "png_sizes: $tool is missing" >&2; exit 2; }
done
"$python" -c 'import segno' 2>/dev/null || { echo "png_sizes: python3-segno is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lower-case words and punctuation only, so that every tool keeps the data in one byte segment.
sentence='the quick brown fox jumps over the lazy dog, then naps in the warm afternoon sun; '
medium=$(printf '%s%s%s' "$sentence" "$sentence" "$sentence")  # 246 bytes
long=''
while ((${#long} < 2953)); do long+=$sentence; done
long=${long:0:2953}  # version 40-L holds exactly 2953 bytes

cases=(
  "short address|H|https://example.com/"
  "medium text|M|$medium"
  "version 40-L|L|$long"
)

# Number of pixels that differ between two pictures (compare prints it on standard error).
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

size() { stat -c %s "$1"; }

if [ -n "$earlier" ]; then
  echo "| Symbol | Scale | earlier | ratio | pelorim-cli | qrencode | zint | segno | smallest peer | ratio |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
else
  echo "| Symbol | Scale | pelorim-cli | qrencode | zint | segno | smallest peer | ratio |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|"
fi
for entry in "${cases[@]}"; do
  IFS='|' read -r name level data <<<"$entry"
  info=$("$cli" --info -l "$level" -t txt -o /dev/null "$data" 2>&1)
  version=$(sed -n 's/.*"version":\([0-9]*\).*/\1/p' <<<"$info")
  segments=$(grep -o '"mode"' <<<"$info" | wc -l)
  if [ "$segments" != 1 ]; then
    echo "png_sizes: $name is not one segment: $info" >&2
    exit 1
  fi

  # qrencode's mask: the one of ours that draws the same picture at scale 1.
  qrencode -t PNG -8 -v "$version" -l "$level" -m 2 -s 1 -o "$work/q.png" "$data"
  mask=''
  for m in 0 1 2 3 4 5 6 7; do
    "$cli" -V "$version" -l "$level" -m "$m" --margin 2 --scale 1 -o "$work/p.png" "$data"
    if [ "$(differ "$work/p.png" "$work/q.png")" = 0 ]; then
      mask=$m
      break
    fi
  done
  note=''
  if [ -z "$mask" ]; then
    mask=0
    note=' (qrencode: other modules)'
  fi

  for scale in 1 4 8; do
    ours=$work/ours-$scale.png
    "$cli" -V "$version" -l "$level" -m "$mask" --margin 2 --scale "$scale" -o "$ours" "$data"
    qrencode -t PNG -8 -v "$version" -l "$level" -m 2 -s "$scale" -o "$work/qrencode.png" "$data"
    # zint's raster X-dimension is two pixels at scale 1.
    zint --barcode=58 --vers="$version" --secure="$(tr LMQH 1234 <<<"$level")" \
      --mask="$mask" --whitesp=2 --vwhitesp=2 --scale="$(awk "BEGIN{print $scale/2}")" \
      --filetype=png -o "$work/zint.png" -d "$data" >/dev/null
    "$python" - "$data" "$version" "$level" "$mask" "$scale" "$work/segno.png" <<'EOF'
import sys, segno
data, version, level, mask, scale, out = sys.argv[1:]
symbol = segno.make_qr(data, version=int(version), error=level.lower(), mask=int(mask),
                       mode='byte', boost_error=False)
symbol.save(out, kind='png', scale=int(scale), border=2)
EOF
    row="| $name, $version-$level, mask $mask$note | $scale"
    if [ -n "$earlier" ]; then
      "$earlier" -V "$version" -l "$level" -m "$mask" --margin 2 --scale "$scale" \
        -o "$work/earlier.png" "$data"
      row+=" | $(size "$work/earlier.png") | EARLIER"
    fi
    row+=" | $(size "$ours")"
    smallest=''
    for peer in qrencode zint segno; do
      file=$work/$peer.png
      bytes=$(size "$file")
      pixels=$(differ "$ours" "$file")
      cell=$bytes
      [ "$pixels" = 0 ] || cell="$bytes ($pixels px differ)"
      row+=" | $cell"
      if [ -z "$smallest" ] || ((bytes < smallest)); then smallest=$bytes; fi
    done
    ratio() { awk "BEGIN{printf \"%.2f\", $1/$smallest}"; }
    row=${row/EARLIER/$([ -z "$earlier" ] || ratio "$(size "$work/earlier.png")")}
    echo "$row | $smallest | $(ratio "$(size "$ours")") |"
  done
done
