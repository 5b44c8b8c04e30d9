# SPDX-License-Identifier: MIT
# Minimum and median wall time per case of a bench/rs_compare run, old beside new.
import json,sys,collections
d=json.load(open(sys.argv[1]))
t=collections.defaultdict(list)
for b in d['benchmarks']:
    if b.get('run_type')!='iteration': continue
    t[b['run_name']].append(b['real_time'])
names=sorted(set(n.rsplit('/',1)[0] for n in t))
print(f"{'case':22} {'old min':>10} {'new min':>10} {'new/old':>8} {'old med':>10} {'new med':>10}")
for n in names:
    o=sorted(t[n+'/old']); w=sorted(t[n+'/new'])
    if not o or not w: continue
    print(f"{n:22} {o[0]:10.0f} {w[0]:10.0f} {w[0]/o[0]:8.3f} {o[len(o)//2]:10.0f} {w[len(w)//2]:10.0f}")
