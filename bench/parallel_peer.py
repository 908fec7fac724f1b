# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# The loop a user would write instead of the tool, with Debian's
# python3-parallel: count the data lines up and down, one step per interval.
# Prints one line per step, the monotonic time in seconds, and at the end
# "cpu SECONDS" (user plus system of this process during the loop).
# Usage: python3 parallel_peer.py DEVICE INTERVAL_MS STEPS
import os
import sys
import time

import parallel

device, interval, steps = sys.argv[1], float(sys.argv[2]) / 1000.0, int(sys.argv[3])
port = parallel.Parallel(device)
value, direction = 0, 1
times = []
before = os.times()
for _ in range(steps):
    value += direction
    if value in (0, 255):
        direction = -direction
    port.setData(value)
    times.append(time.monotonic())
    time.sleep(interval)
after = os.times()
port.setData(0)
for t in times:
    print(f"{t:.6f}")
print(f"cpu {after.user + after.system - before.user - before.system:.6f}")
