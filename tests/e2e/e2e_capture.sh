#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: the fast capture from the input window. On a real X server with
# a window manager and the generator port, "Einlesen", then
# "Schnellerfassung…" (Alt+N): a capture of 100 ms at once is started; its
# dialog shows the summary and its result opens in a diagram window of its
# own, which saves it as .vcd through its "Speichern…"; sigrok-cli reads the
# file with the wires of the status and data lines. Screenshots of the dialog
# and of the result are kept in the build folder.
# Usage: e2e_capture.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_capture.sh BUILD_DIR}" && pwd)
session_prepare e2e_capture "$build/src/velkan" xwininfo import sigrok-cli
VELKAN_E2E_PORT=generator
saved=$work/erfassung.vcd
fail_details() { import -window root "$build/velkan-e2e-capture-fail.png" 2>/dev/null || true; }

# named_window PATTERN: $found, the first shown window whose name matches.
named_window() {
    running
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n $found ]]
}
capture_dialog_open() { named_window '^Schnellerfassung$'; }
result_open() { named_window '^Schnellerfassung [0-9]'; }
capture_save_dialog_open() { named_window '^Schnellerfassung speichern$'; }
saved_file() { [[ -s $saved ]]; }

start_x_session
start_program XDG_DATA_HOME="$work/data"
wait_for_window
output=$window
activate_window
open_input_window

xdotool key --clearmodifiers alt+n
wait_until 10 'the dialog "Schnellerfassung"' capture_dialog_open
window=$found
activate_window "the capture's dialog to be active"
# At once, 100 ms (the dialog's first settings); Return is "Starten".
xdotool key --clearmodifiers Return
wait_until 30 "the capture's result" result_open
result=$found

capture_dialog_open
window=$found
activate_window "the capture's dialog to be active"
save_screenshot 10 "$build/velkan-e2e-capture-dialog.png"
window=$result
activate_window "the result's window to be active"
save_screenshot 10 "$build/velkan-e2e-capture-result.png"

xdotool key --clearmodifiers alt+s
wait_until 10 'the dialog "Schnellerfassung speichern"' capture_save_dialog_open
window=$found
type_into_save_dialog "$saved"
wait_until 20 "the saved .vcd" saved_file

shown=$(sigrok-cli -I vcd -i "$saved" --show 2>&1) || fail "sigrok-cli does not read the .vcd: $shown"
for wire in pin10_ACK pin15_ERROR pin2_D0 gap; do
    grep -q "$wire" <<<"$shown" || fail "sigrok-cli shows no $wire in the .vcd: $shown"
done
echo "e2e_capture: the .vcd read by sigrok-cli, $(grep -c '^#' "$saved") marks"

# The dialog closed (Escape), the capture saved: the tool ends without a question.
capture_dialog_open
window=$found
activate_window "the capture's dialog to be active"
xdotool key --clearmodifiers Escape
window=$input
activate_window "the input window to be active"
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4"
echo "e2e_capture: PASS"
