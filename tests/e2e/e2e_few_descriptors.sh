#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: "Speichern…" with few descriptors left, as after "ulimit -n 18"
# (16 before the recording's journal; at 16 and 17 the dialog's own threads may
# find none while the journal holds its descriptor, and from 19 on the save
# goes through).
# The tool records in the input window and is asked to save twice; a save
# that finds no descriptor must say so in its box and leave the recording,
# and the next "Speichern…" must open again rather than end the tool inside
# GLib. Alt+F4 then asks about the unsaved recording; "Nein" ends the tool
# with status 0 and 0 on the port. Without the limit's effect (a machine
# where the dialog and the save find enough descriptors) the first save
# would go through, and the test says so.
# Usage: e2e_few_descriptors.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_few_descriptors.sh BUILD_DIR}" && pwd)
session_prepare e2e_few_descriptors "$build/src/velkan" prlimit import
fail_details() { import -window root "$build/velkan-e2e-few-descriptors-fail.png" 2>/dev/null || true; }
writes() { awk '$2 == "PortOut" { print $4 }' "$trace" 2>/dev/null; }

start_x_session
start_program XDG_DATA_HOME="$work/data" prlimit --nofile=18
wait_for_window
activate_window

open_input_window
xdotool key --clearmodifiers alt+a
sleep 1
xdotool key --clearmodifiers alt+h

named_window() {
    running
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n $found ]]
}
# Twice: Alt+S, a name typed into the dialog, Return; then the box that says
# why the file was not saved, closed with Return.
for attempt in 1 2; do
    fail_case="save $attempt"
    window=$input
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+s
    wait_until 10 "the save dialog" named_window '^Aufzeichnung speichern$'
    window=$found
    activate_window "the save dialog to be active"
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$work/aufzeichnung-$attempt.xlsx"
    sleep 0.3
    xdotool key --clearmodifiers Return
    wait_until 20 "the box of the failed save" named_window '^velkan$'
    [[ ! -e $work/aufzeichnung-$attempt.xlsx ]] || fail "saved with 18 descriptors: the limit shows nothing here"
    xdotool windowactivate --sync "$found" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    wait_until 10 "the box to close" eval '! named_window "^velkan$"'
done
fail_case=''

# The recording is still unsaved: Alt+F4 asks (the box's focus goes from
# "Ja" to "Nein" with Tab), "Nein" gives it up, and closing the input window
# ends the tool.
window=$input
activate_window "the input window to be active"
xdotool key --clearmodifiers alt+F4
question_open() { running; (($(xdotool search --onlyvisible --name '^Velkan Einlesen$' 2>/dev/null | wc -l) >= 2)); }
wait_until 10 "the question about the unsaved recording" question_open
sleep 0.5
xdotool key --clearmodifiers Tab space
wait_for_exit "after Alt+F4"
[[ $(writes | tail -n 1) == 0 ]] || fail "the last value put out is $(writes | tail -n 1), not 0"
echo "e2e_few_descriptors: PASS"
