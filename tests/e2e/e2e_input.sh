#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: the output window's run arrives on the input window's socket. On a
# real X server with a window manager and the simulated loopback plug, "Rauf "
# is started with a click and sped up to 40 ms, the menu switches to
# "Einlesen", which records for two seconds at 20 ms; once the run has ended and
# its box is closed, the recording is saved as .xlsx through the dialog by
# typing a path, and the workbook's rows must follow
# the wiring: data pins 2 to 6 (bits 0 to 4 of the value put out) on status
# pins 15, 13, 12, 10, 11, so the value the pins make counts up one at a time.
# Usage: e2e_input.sh BUILD_DIR (the program is BUILD_DIR/src/velkan; a
# screenshot of the input window is saved as BUILD_DIR/velkan-e2e-input.png).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_input.sh BUILD_DIR}" && pwd)
screenshot=$build/velkan-e2e-input.png
session_prepare e2e_input "$build/src/velkan" xwininfo import compare
python=/usr/bin/python3
if ! "$python" -c 'import openpyxl' 2>/dev/null; then
    echo "e2e_input: skipped, missing python3-openpyxl (bash scripts/test installs it)"
    exit 77
fi
VELKAN_E2E_PORT=loopback # the wiring checked below is the simulated plug's
saved=$work/aufzeichnung.xlsx
fail_details() { import -window root "$build/velkan-e2e-input-fail.png" 2>/dev/null || true; }

control_writes() { awk '$2 == "PortOut" && $3 == 890 { print $4 }' "$trace" 2>/dev/null; }
status_reads() { awk '$2 == "PortIn" && $3 == 889' "$trace" 2>/dev/null | wc -l; }

start_x_session
start_output_window XDG_DATA_HOME="$work/data"

# "Rauf ", the topmost item of "Durchläufe", then the speed bar's End: 40 ms.
start_fast_run_up 3

open_input_window

# Pin 1 (Strobe), the upper row's right end of the socket, clicked low: the
# control register gets its inverted bit 0, 12 + 1.
click 281 17
wait_until 10 "the click on pin 1 in the trace" eval '[[ $(control_writes | tail -n 1) == 13 ]]'

# A&btastung: from 100 ms two entries up to 20 ms; then &Aufzeichnen.
choose_sampling 2
before=$(status_reads)
xdotool key --clearmodifiers alt+a
# At least 40 rows: two seconds at 20 ms, longer where the machine is loaded.
# The reads are counted in the trace as they happen, and a read that came
# just before "Aufzeichnen" took effect makes no row: a few reads to spare.
recorded() { running; (($(status_reads) >= before + 45)); }
wait_until 20 "45 status reads at 20 ms" recorded
xdotool key --clearmodifiers alt+h
save_screenshot 20 "$screenshot"

# "Rauf " ends after 254 steps, about 10 s, with its information box, which
# takes the keyboard: wait for it and close it with Return before saving.
close_run_box 40
# &Speichern…: the name typed into the dialog's name field.
save_through_dialog "$saved" "the saved workbook"

# Every row's pins must give the value of bits 0 to 4 of a value put out, and
# the value goes up from row to row (from 31 to 0 where the run passes a
# multiple of 32): at 20 ms per row and 40 ms per step by 0 or 1, by more only
# where a loaded machine read late (the run's ticks are never closer than
# 20 ms).
"$python" - "$saved" "$trace" <<'PY' || fail "the workbook does not follow the wiring"
import sys
import openpyxl

sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(sheet.iter_rows(values_only=True))
header = list(rows[0])
assert header == ["Nr.", "Zeit (ms)", "Uhrzeit", "Byte", "Pin 15 ERROR", "Pin 13 SELECT",
                  "Pin 12 PAPER END", "Pin 10 ACK", "Pin 11 BUSY", "Pin 1 STROBE", "Pin 14 AUTOFEED",
                  "Pin 16 INIT", "Pin 17 SELECT IN", "ACK-Impulse"], header
assert sheet.freeze_panes == "A2", sheet.freeze_panes
written = {int(line.split()[3]) & 31 for line in open(sys.argv[2])
           if line.split()[1:3] == ["PortOut", "888"]}
values = []
times = []
previous = None
for row in rows[1:]:
    number, elapsed, time, byte = row[:4]
    pins, control, ack = row[4:9], row[9:13], row[13]
    value = sum(int(level) << bit for bit, level in enumerate(pins))
    assert value in written, (row, "never put out")
    busy_bit = (byte >> 7) & 1
    assert pins[4] == 1 - busy_bit and pins[0] == (byte >> 3) & 1, row
    # Control 13 after the click: Strobe low, AutoFeed and Init high, SelectIn low.
    assert list(control) == [0, 1, 1, 0], row
    # Counted from the samples: one more exactly where pin 10 rose.
    if previous is not None:
        assert ack - previous[13] == (1 if pins[3] and not previous[7] else 0), (previous, row)
    previous = row
    values.append(value)
    times.append(elapsed)
assert len(values) >= 40, len(values)
steps = [(b - a) % 32 for a, b in zip(values, values[1:])]
most = [1 + (t1 - t0) // 20 for t0, t1 in zip(times, times[1:])]
assert all(step <= bound for step, bound in zip(steps, most)), list(zip(steps, most))
assert sum(steps) >= 20, ("the run did not arrive", values)
print("e2e_input: %d rows, values %d to %d" % (len(values), values[0], values[-1]))
PY

# Saved: Alt+F4 ends the tool without a question, with 0 on the port.
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4"
[[ $(writes | tail -n 1) == 0 ]] || fail "the last value put out is $(writes | tail -n 1), not 0"
# After the 0, the control register as found: Strobe high again.
[[ $(control_writes | paste -sd ' ') == "13 12" ]] || fail "control writes $(control_writes | paste -sd ' '), not 13 then 12"
last_two=$(awk '$2 == "PortOut" { print $3, $4 }' "$trace" | tail -n 2 | paste -sd ' ')
[[ $last_two == "888 0 890 12" ]] || fail "the ending wrote $last_two, not the 0 and then the control register"
[[ ! -d $work/data/velkan ]] || fail "a saved recording was saved again at the end"
echo "e2e_input: PASS"
