#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: the tool ended without its windows' close while an unsaved
# recording runs. On a real X server with a window manager, the input window
# "Einlesen" records; then its connection to the X server is cut, once by
# killing the window's client (as xkill does) and once by ending the X server.
# Qt ends the process with status 1 either way; the port must be left at 0 and
# the recording saved as the emergency file, as a signal does.
# Usage: e2e_lost_display.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_lost_display.sh BUILD_DIR}" && pwd)
session_prepare e2e_lost_display "$build/src/velkan" xwininfo
fail_case=''

writes() { awk '$2 == "PortOut" { print $4 }' "$trace" 2>/dev/null; }

# Starts the program, switches to "Einlesen" and records at 20 ms until the
# recording has a few rows; the emergency file goes below $work/data-NAME.
start_recording() {
    data=$work/data-$1
    start_program XDG_DATA_HOME="$data"
    wait_for_window
    activate_window
    open_input_window
    # A&btastung: 20 ms; &Aufzeichnen.
    choose_sampling 2
    local before
    before=$(awk '$2 == "PortIn" && $3 == 889' "$trace" | wc -l)
    xdotool key --clearmodifiers alt+a
    recorded() { running; (($(awk '$2 == "PortIn" && $3 == 889' "$trace" | wc -l) >= before + 40)); }
    wait_until 10 "the recording to take 40 readings" recorded
}

# The program must have ended with status 1, 0 last on the port, and the
# recording in one emergency file, named on standard error.
check_saved() {
    wait_until 20 "the program to end without its display" program_ended
    local status=0
    wait "$velkan_pid" || status=$?
    velkan_pid=''
    ((status == 1)) || fail "the program ended with status $status, not 1"
    [[ $(writes | tail -n 1) == 0 ]] || fail "the last write is $(writes | tail -n 1), not 0"
    local files=("$data"/velkan/aufzeichnung-*.csv)
    [[ -f ${files[0]} ]] || fail "no emergency file in $data/velkan"
    ((${#files[@]} == 1)) || fail "${#files[@]} emergency files, not 1"
    grep -qF "velkan: Aufzeichnung gespeichert in ${files[0]}" "$work/stderr" ||
        fail "standard error does not name ${files[0]}"
    rows=$(($(wc -l <"${files[0]}") - 1))
    ((rows >= 10)) || fail "the emergency file holds $rows rows, fewer than the recording's"
}

start_x_session

fail_case="the window's client killed during a recording"
start_recording killed
xdotool windowkill "$window"
check_saved
echo "e2e_lost_display: ok: $fail_case ($rows rows saved)"

# This ends the session, so it comes last.
fail_case="the X server ended during a recording"
start_recording lost
kill -s KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=''
check_saved
echo "e2e_lost_display: ok: $fail_case ($rows rows saved)"

fail_case=''
echo "e2e_lost_display: PASS"
