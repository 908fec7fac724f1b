#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: the ACK pulses of a whole "Rauf " counted and saved. On a real X
# server with a window manager and the simulated loopback plug (data bit 3 on
# ACK, pin 10), "Einlesen" records at 20 ms while the output window runs
# "Rauf " at 40 ms from 1 to 255: bit 3 rises at 8, 24, ... 248, 16 times, and
# every rising edge is held for eight steps, so none falls between samples
# unless a loaded machine reads more than 320 ms late.
# The recording is saved as .csv through the dialog and read back with
# python3's csv: the new columns are there (the control pins as found, the
# count), no "Datenbyte" (the data lines stayed outputs), and the last row
# counts the rises of its rows: 16, less one for each pulse a late reading
# may have missed.
# Usage: e2e_ack_count.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_ack_count.sh BUILD_DIR}" && pwd)
session_prepare e2e_ack_count "$build/src/velkan" xwininfo import
VELKAN_E2E_PORT=loopback # data bit 3 is wired to ACK there
saved=$work/impulse.csv
fail_details() { import -window root "$build/velkan-e2e-ack-count-fail.png" 2>/dev/null || true; }

start_x_session
record_whole_run_up "$saved" "the saved .csv"

/usr/bin/python3 - "$saved" <<'PY' || fail "the .csv does not hold the count of \"Rauf \""
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8-sig") as file:
    rows = list(csv.reader(file, delimiter=";"))
header = rows[0]
assert header == ["Nr.", "Zeit (ms)", "Uhrzeit", "Byte", "Pin 15 ERROR", "Pin 13 SELECT",
                  "Pin 12 PAPER END", "Pin 10 ACK", "Pin 11 BUSY", "Pin 1 STROBE", "Pin 14 AUTOFEED",
                  "Pin 16 INIT", "Pin 17 SELECT IN", "ACK-Impulse"], header
# Every field a whole number but the time of day (column 3).
body = [[field if column == 2 else int(field) for column, field in enumerate(row)] for row in rows[1:]]
assert len(body) >= 100, len(body)
assert all(len(row) == len(header) for row in body)
# The control register as found (12): Strobe, AutoFeed, Init high, SelectIn low.
assert all(row[9:13] == [1, 1, 1, 0] for row in body), "control pins"
counts = [row[13] for row in body]
assert counts == sorted(counts), "the count went back"
rises = sum(1 for a, b in zip(body, body[1:]) if b[7] and not a[7])
assert counts[-1] == rises, (counts[-1], rises)
# "Rauf " raises ACK (data bit 3) 16 times, every 640 ms at 40 ms a step, each
# time for 320 ms; a reading late by that much on a loaded machine may miss
# one pulse for each 640 ms it was late, never more.
late = [b[1] - a[1] for a, b in zip(body, body[1:]) if b[1] - a[1] >= 320]
missed = sum(1 + gap // 640 for gap in late)
assert 16 - missed <= rises <= 16, (rises, late)
print("e2e_ack_count: %d rows, %d pulses" % (len(body), counts[-1]))
PY

# Saved: Alt+F4 ends the tool without a question, with 0 on the port.
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4"
[[ $(writes | tail -n 1) == 0 ]] || fail "the last value put out is $(writes | tail -n 1), not 0"
echo "e2e_ack_count: PASS"
