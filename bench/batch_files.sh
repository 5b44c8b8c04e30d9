#!/bin/bash
# SPDX-License-Identifier: MIT
# pelorim-cli --batch against other tools writing one PNG file per line, side by side with
# hyperfine: 1 000 web addresses of about 45 bytes (fixed seed), level H, 8 pixels per module, a
# margin of 2 modules (328 x 328 pixels), into a folder on the disk given (files are replaced
# run after run, as a batch run again does).
#
#   bench/batch_files.sh [PELORIM_CLI] [FOLDER]
#
# Peers: zint --batch (one process for all lines); qrencode has no batch mode, so one qrencode
# process per line from a shell loop; segno's command line has no batch mode either (its --seq is
# Structured Append) and is left out.
set -euo pipefail
cli=${1:-build/bin/pelorim-cli}
folder=${2:-build/batch-files}
cli=$(realpath "$cli")
mkdir -p "$folder"/{one,all,zint,qrencode}
cd "$folder"
python3 - <<'EOF'
import random
r = random.Random(7)
words = ['item', 'shop', 'news', 'data', 'docs', 'user', 'blog', 'page', 'list', 'view']
with open('lines.txt', 'w') as f:
    for i in range(1000):
        f.write('https://example.com/%s/%s/%06d?ref=%d\n' % (
            r.choice(words), r.choice(words), r.randrange(10**6), r.randrange(10**4)))
EOF
hyperfine -N --warmup 1 --runs 5 \
  "$cli --batch -j 1 -o one/%d.png lines.txt" \
  "$cli --batch -o all/%d.png lines.txt" \
  "zint -b QRCODE --secure=4 --scale=4 --whitesp=2 --vwhitesp=2 --batch -i lines.txt -o zint/~~~~.png" \
  "bash -c 'n=0; while IFS= read -r l; do n=\$((n+1)); qrencode -l H -s 8 -m 2 -o qrencode/\$n.png \"\$l\"; done < lines.txt'"
