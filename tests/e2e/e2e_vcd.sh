#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: a recording of a whole "Rauf " saved as .vcd and read by the
# logic-analyzer tools. On a real X server with a window manager and the
# simulated loopback plug, "Einlesen" records at 20 ms while the output window
# runs "Rauf " at 40 ms from 1 to 255; the recording is saved as .vcd through
# "Speichern…", and sigrok-cli's parallel decoder on the eight written data
# wires must give back the bytes the trace shows put out (each change, from
# the 0 before the run to the 0 of its end); GTKWave's vcd2fst converts the
# file without a warning (tests/support/check_vcd.py).
# Usage: e2e_vcd.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_vcd.sh BUILD_DIR}" && pwd)
session_prepare e2e_vcd "$build/src/velkan" xwininfo import
VELKAN_E2E_PORT=loopback # the status lines follow the data lines
saved=$work/signale.vcd
checker=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/check_vcd.py
fail_details() { import -window root "$build/velkan-e2e-vcd-fail.png" 2>/dev/null || true; }

start_x_session
record_whole_run_up "$saved" "the saved .vcd"

# Each change of the data byte put out so far, as the trace shows it.
expected=$(writes | awk 'NR == 1 || $1 != last { printf "%s%s", sep, $1; sep = "," } { last = $1 }')
[[ $expected == 0,1,2,* && $expected == *,254,255,0 ]] || fail "the trace shows no whole \"Rauf \": $expected"
/usr/bin/python3 "$checker" "$saved" "$expected" || fail "the .vcd does not hold what the trace shows put out"
echo "e2e_vcd: $(grep -c '^#' "$saved") marks, $(tr ',' '\n' <<<"$expected" | wc -l) bytes read back"

# Saved: Alt+F4 ends the tool without a question, with 0 on the port.
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4"
[[ $(writes | tail -n 1) == 0 ]] || fail "the last value put out is $(writes | tail -n 1), not 0"
echo "e2e_vcd: PASS"
