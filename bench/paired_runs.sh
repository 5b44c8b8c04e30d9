#!/bin/bash
# SPDX-License-Identifier: MIT
# Two shell commands timed as whole processes, run in turn (A B A B ...) after one warm-up run of
# each, so that a drift of the machine's speed falls on both; prints the median, least and most
# wall seconds of each and the median of the ratios A/B taken pair by pair. With one command,
# its times alone. Each command is run by bash -c with its output thrown away.
#
#   bench/paired_runs.sh RUNS 'COMMAND_A' ['COMMAND_B']
set -euo pipefail
runs=${1:?runs}
a=${2:?command}
b=${3:-}
python3 - "$runs" "$a" "$b" <<'PY'
import statistics, subprocess, sys, time
runs, commands = int(sys.argv[1]), [c for c in sys.argv[2:] if c]

def run(command):
    start = time.monotonic()
    subprocess.run(['bash', '-c', command], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - start

for command in commands:
    run(command)  # warm-up, not counted
times = [[] for _ in commands]
for _ in range(runs):
    for i, command in enumerate(commands):
        times[i].append(run(command))
with open('/proc/loadavg') as f:
    load = ' '.join(f.read().split()[:3])
print('%d runs each, in turn; load %s' % (runs, load))
for name, command, t in zip('AB', commands, times):
    print('%s: median %.3f s (%.3f to %.3f)  %s' % (name, statistics.median(t), min(t), max(t),
                                                     command))
if len(commands) == 2:
    ratios = sorted(x / y for x, y in zip(*times))
    print('A/B wall: median %.3f (%.3f to %.3f)' % (statistics.median(ratios), ratios[0],
                                                     ratios[-1]))
PY
