#!/usr/bin/python3
"""Sound latency from a recording of the sound server's output: for each tone
the program started (its monotonic time in TIMES_FILE), the moment its first
sample reached the recorder, less the samples that arrived after it in the
same read. Recording adds its own small delay, so the figures err high."""
import sys

import numpy as np

rec = np.load(sys.argv[1])
samples, ends, read_ns = rec["samples"], rec["read_ends"], rec["read_ns"]
lines = [line.split() for line in open(sys.argv[2])]
events = [(int(on), kind) for on, off, kind in lines]
asked_ms = [(int(off) - int(on)) / 1e6 for on, off, kind in lines]
print(f"tone lengths as played by the program: {min(asked_ms):.2f}-{max(asked_ms):.2f} ms (20 asked)")
rate = 48000

loud = np.flatnonzero(np.abs(samples.astype(np.int32)) > 1000)
onsets = [int(i) for k, i in enumerate(loud) if k == 0 or i - loud[k - 1] > rate // 20]
if len(onsets) != len(events):
    sys.exit(f"{len(onsets)} tones recorded for {len(events)} played")
# A 20 ms tone whose square wave has an edge every 24 samples: a gap in the
# loud samples longer than an edge's means samples were lost or repeated.
bounds = onsets[1:] + [len(samples)]
gaps, stretch = [], []
for i, end, held in zip(onsets, bounds, asked_ms):
    tone = loud[(loud >= i) & (loud < end)]
    gaps.append(int(np.diff(tone).max()) if len(tone) > 1 else 0)
    # The last loud sample is within an edge (0.5 ms) of the tone's end.
    stretch.append((tone[-1] - tone[0] + 1) / rate * 1000 - held)
print(f"longest gap inside a tone: {max(gaps)} samples")
print(f"recorded tone lengths less the program's: {min(stretch):+.2f} to {max(stretch):+.2f} ms")
by_kind = {}
for (t_event, kind), i in zip(events, onsets):
    r = int(np.searchsorted(ends, i, side="right"))
    heard_ns = read_ns[r] - (ends[r] - i) * 1_000_000_000 // rate
    by_kind.setdefault(kind, []).append((heard_ns - t_event) / 1e6)
for kind, ms in by_kind.items():
    ms = np.array(ms)
    values = " ".join(f"{v:.2f}" for v in ms)
    print(f"{kind}: {len(ms)} tones, latency {ms.min():.1f}-{ms.max():.1f} ms, mean {ms.mean():.1f} ms;"
          f" values {values}")
