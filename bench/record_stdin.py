#!/usr/bin/python3
"""Reads raw 16-bit mono samples from standard input as they come and keeps,
with each read, the monotonic clock at its arrival: saved as NPZ (samples,
read_ends: sample count after each read, read_ns: arrival time)."""
import os
import sys
import time

import numpy as np

out = sys.argv[1]
data = bytearray()
ends, times = [], []
fd = sys.stdin.fileno()
while True:
    chunk = os.read(fd, 4096)
    t = time.monotonic_ns()
    if not chunk:
        break
    data += chunk
    ends.append(len(data) // 2)
    times.append(t)
samples = np.frombuffer(bytes(data[: len(data) // 2 * 2]), dtype="<i2")
np.savez(out, samples=samples, read_ends=np.array(ends), read_ns=np.array(times, dtype=np.int64))
