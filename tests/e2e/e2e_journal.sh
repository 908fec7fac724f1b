#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: a recording found again after SIGKILL. On a real X server with a
# window manager and the simulated loopback plug, "Rauf " runs at 40 ms while
# "Einlesen" records at 5 ms; at a random moment the program is killed with
# SIGKILL. The next start offers the recording; "Wiederherstellen" makes it
# the input window's, which is saved as .csv through the dialog and read back
# with python3's csv: every row's pins are the loopback image (data pins 2 to
# 6 on status pins 15, 13, 12, 10, 11) of a byte the killed run's trace shows
# written, the run's values come one after the other, and the last row is at
# most a second older than the kill. Then the tool ends without a question
# and leaves no journal. Several rounds; in the first, a SIGTERM while the
# offer is open ends the tool and leaves the journal for the next start.
# Usage: e2e_journal.sh BUILD_DIR [ROUNDS] (the program is BUILD_DIR/src/velkan;
# a screenshot of the offer is saved as BUILD_DIR/velkan-e2e-journal.png).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_journal.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-3}
screenshot=$build/velkan-e2e-journal.png
session_prepare e2e_journal "$build/src/velkan" xwininfo import compare
VELKAN_E2E_PORT=loopback # the wiring checked below is the simulated plug's
state=$work/state
fail_details() { import -window root "$build/velkan-e2e-journal-fail.png" 2>/dev/null || true; }

journals() { find "$state/velkan" -name '*.journal' 2>/dev/null | wc -l; }

start_x_session

# The one visible window of that name (the input window or the offer's box).
visible_named() {
    running
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n $found ]]
}
start() {
    start_program XDG_STATE_HOME="$state" XDG_DATA_HOME="$work/data"
    wait_for_window
}

# Records at 5 ms during "Rauf " at 40 ms, and kills the program at a random
# moment; the trace is kept as $1, the moment of the kill as $2 (seconds of
# the day, local time).
record_and_kill() {
    start
    [[ $(journals) == 0 ]] || fail "a journal before the recording"
    activate_window
    find_menu_bar
    # "Rauf ", the topmost item of "Durchläufe", then the speed bar's End: 40 ms.
    start_fast_run_up 3
    open_input_window
    # A&btastung: from 100 ms four entries up to 5 ms; then &Aufzeichnen.
    start_recording_at 4
    wait_until 10 "a journal" eval '(($(journals) == 1))'
    sleep "$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", 1 + rand() * 4 }')"
    date +%H:%M:%S.%N | awk -F: '{ printf "%.3f\n", $1 * 3600 + $2 * 60 + $3 }' >"$2"
    kill -KILL "$velkan_pid"
    wait "$velkan_pid" 2>/dev/null || true
    velkan_pid=''
    cp "$trace" "$1"
}

# The next start: the offer, "Wiederherstellen" (the default, Return), the
# recovered recording saved as $1, checked against the trace $2 and the kill
# at $3; then Alt+F4 ends the tool without a question.
recover_and_check() {
    local saved=$1 killed_trace=$2 killed_at=$3
    start
    wait_until 20 "the offer of the recording" visible_named "Velkan Einlesen"
    window=$found
    if [[ ! -e $screenshot ]]; then save_screenshot 20 "$screenshot"; fi
    activate_window "the offer to be active"
    xdotool key --clearmodifiers Return
    # The box closes, the input window shows the recording.
    input_shown() { visible_named "Velkan Einlesen" && [[ $found != "$window" ]]; }
    wait_until 10 "the input window with the recording" input_shown
    window=$found
    activate_window "the input window to be active"
    input=$window
    save_through_dialog "$saved" "the saved .csv"

    /usr/bin/python3 - "$saved" "$killed_trace" "$(cat "$killed_at")" <<'PY' ||
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8-sig") as file:
    rows = list(csv.reader(file, delimiter=";"))
header = rows[0]
assert header[:9] == ["Nr.", "Zeit (ms)", "Uhrzeit", "Byte", "Pin 15 ERROR", "Pin 13 SELECT",
                      "Pin 12 PAPER END", "Pin 10 ACK", "Pin 11 BUSY"], header
written = {int(line.split()[3]) & 31 for line in open(sys.argv[2])
           if line.split()[1:3] == ["PortOut", "888"]}
killed = float(sys.argv[3])
body = rows[1:]
assert len(body) >= 20, len(body)
values = []
times = []
previous_ms = -1
for number, row in enumerate(body, 1):
    assert int(row[0]) == number, (number, row)
    elapsed = int(row[1])
    assert elapsed >= previous_ms, (previous_ms, row)
    previous_ms = elapsed
    pins = [int(level) for level in row[4:9]]
    value = sum(level << bit for bit, level in enumerate(pins))
    assert value in written, (row, "never put out")
    values.append(value)
    times.append(elapsed)
# Up by 0 or 1 from row to row, by more only where a loaded machine read
# late: the run's ticks at 40 ms are never closer than 20 ms.
steps = [(b - a) % 32 for a, b in zip(values, values[1:])]
most = [1 + (t1 - t0) // 20 for t0, t1 in zip(times, times[1:])]
assert all(step <= bound for step, bound in zip(steps, most)), list(zip(steps, most))
hours, minutes, seconds = body[-1][2].replace(",", ".").split(":")
last = int(hours) * 3600 + int(minutes) * 60 + float(seconds)
# Signed, around midnight too: the moment is noted just before the kill, so
# the last reading may come a little after it.
lost = (killed - last + 43200) % 86400 - 43200
assert lost <= 1.0, ("the last %.3f s before the kill are missing" % lost, body[-1])
print("e2e_journal: %d rows, values %d to %d, the last %.3f s before the kill" %
      (len(body), values[0], values[-1], lost))
PY
        fail "the recovered recording does not follow the wiring or misses more than a second"

    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+F4
    wait_for_exit "after Alt+F4"
    [[ $(journals) == 0 ]] || fail "$(journals) journals left after the saved recording's end"
}

# A SIGTERM while the offer is open ends the tool as always; the journal
# stays for the next start.
term_during_offer() {
    start
    wait_until 20 "the offer of the recording" visible_named "Velkan Einlesen"
    kill -TERM "$velkan_pid"
    wait_for_exit "after SIGTERM with the offer open"
    [[ $(journals) == 1 ]] || fail "$(journals) journals after SIGTERM with the offer open, not 1"
}

for ((round = 1; round <= rounds; round++)); do
    fail_case="round $round"
    record_and_kill "$work/trace.$round" "$work/killed.$round"
    ((round > 1)) || term_during_offer
    recover_and_check "$work/round$round.csv" "$work/trace.$round" "$work/killed.$round"
done
echo "e2e_journal: PASS"
