#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the small logo pictures of logo_file_test (run in this folder; ImageMagick's convert and
# cjpeg from libjpeg-turbo-progs). The files are kept in the repository; this says how each was
# made.
set -euo pipefail
cd "$(dirname "$0")"
gradient=(-size 16x12 gradient:red-blue)
convert "${gradient[@]}" baseline.jpg                                 # baseline JPEG
convert "${gradient[@]}" -quality 80 -interlace Plane progressive.jpg # progressive: 18 scans
# Restart interval of one MCU row: DRI and RST0 markers in the entropy-coded data.
convert -size 48x32 gradient:red-blue ppm:- | cjpeg -restart 1 -quality 75 >restart.jpg
# The same file with fill bytes (0xFF) before the first DHT, before RST0 and before EOI.
python3 - <<'PY'
d = open('restart.jpg', 'rb').read()
i, k, j = d.index(b'\xff\xc4'), d.index(b'\xff\xd0'), d.rindex(b'\xff\xd9')
open('fill.jpg', 'wb').write(d[:i] + b'\xff' * 3 + d[i:k] + b'\xff' * 2 + d[k:j] + b'\xff' * 4 + d[j:])
PY
convert "${gradient[@]}" -type truecolor bmp3:v3.bmp                  # BITMAPINFOHEADER, 24 bits
convert "${gradient[@]}" -type truecolor bmp2:os2.bmp                 # OS/2 BITMAPCOREHEADER
convert "${gradient[@]}" -define bmp:subtype=RGB565 bitfields.bmp     # BI_BITFIELDS, 16 bits
convert "${gradient[@]}" -alpha on -channel A -evaluate set 50% +channel bmp:bitfields32.bmp
convert "${gradient[@]}" -type palette -compress RLE bmp3:rle8.bmp    # BI_RLE8
