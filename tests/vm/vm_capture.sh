#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# In the virtual PC: velkan --capture reads the data register as the port
# drives it (--lines=data-out; QEMU's data lines read a fixed latch as
# inputs) while a second process puts a counting byte on it through
# /dev/port every 4 ms. Every byte in the file was written, in order; a byte
# is missing only where the next one seen was first seen after a marked gap
# (no reading between the missing byte's write and the next write). The
# control register's four lines and its direction bit are as they were: the
# capture wrote nothing there (the driver's claim sets the interrupt enable
# bit of its own, so that bit is not compared).
# Usage (inside the virtual PC, as root): vm_capture.sh BUILD_DIR
set -u
build=${1:?usage: vm_capture.sh BUILD_DIR}
out=/tmp/vm-capture.csv
control() { echo $(( $(dd if=/dev/port bs=1 skip=$((0x37A)) count=1 2>/dev/null | od -An -tu1) & 0x2F )); }

# The latch at 0; the capture waits for D0's rise, the writer's first byte,
# since the writer's start takes the virtual PC a second or more.
printf '\000' | dd of=/dev/port bs=1 seek=$((0x378)) conv=notrunc 2>/dev/null
control_before=$(control)
"$build/src/velkan" --capture=6s --port=/dev/parport0 --lines=data-out --pretrigger=0 \
    --trigger=pin2:rise --timeout=60s --output="$out" >/tmp/vm-capture.txt 2>&1 &
pid=$!
sleep 1
python3 - <<'PY'
import os, time
fd = os.open('/dev/port', os.O_WRONLY)
for value in range(1, 251):
    os.pwrite(fd, bytes([value]), 0x378)
    time.sleep(0.004)
PY
wait "$pid"
status=$?
cat /tmp/vm-capture.txt
if [ "$status" -ne 0 ]; then
    echo "FAIL: velkan --capture ended with status $status"
    exit 1
fi
control_after=$(control)
if [ "$control_before" != "$control_after" ]; then
    echo "FAIL: the control register went from $control_before to $control_after"
    exit 1
fi
python3 - "$out" <<'PY'
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f, delimiter=';'))
header, rows = rows[0], rows[1:]
data, gap = header.index('Datenbyte'), header.index('Lücke')
seen = []  # (value, first seen after a gap)
for row in rows:
    value = int(row[data])
    if not seen or seen[-1][0] != value:
        seen.append((value, row[gap] == '1'))
written = [v for v, _ in seen[1:]]  # the first is the latch before the writer
faults = []
if any(v < 1 or v > 250 for v in written):
    faults.append('a byte that was never written: %s' % written)
if written != sorted(set(written)):
    faults.append('bytes out of order or twice: %s' % written)
previous = seen[0][0] if seen[0][0] in range(1, 251) else 0
missed = 0
for value, after_gap in seen[1:]:
    if value > previous + 1:
        missed += value - previous - 1
        if not after_gap:
            faults.append('%d to %d missed outside a gap' % (previous + 1, value - 1))
    previous = value
if previous != 250:
    faults.append('the last byte seen is %d, not 250' % previous)
count = len([v for v, _ in seen if 1 <= v <= 250])
print('vm_capture: %d of 250 bytes seen, %d missed, each inside a marked gap' % (count, missed))
for fault in faults:
    print('FAIL:', fault)
sys.exit(1 if faults else 0)
PY
