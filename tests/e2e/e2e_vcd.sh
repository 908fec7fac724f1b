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

writes() { awk '$2 == "PortOut" && $3 == 888 { print $4 }' "$trace" 2>/dev/null; }

start_x_session
start_program XDG_DATA_HOME="$work/data"
wait_for_window
output=$window
activate_window
height=$(xwininfo -id "$window" | awk '/^  Height:/ { print $2 }')
menu_bar=$((height - 331))
((menu_bar >= 0 && menu_bar < 60)) || fail "window height $height: no menu bar above 331 pixels"
click() { xdotool mousemove --window "$window" "$1" $((menu_bar + $2)) click 1; }
# The menu "Velkan" of the active window, then its entry after `Down` presses.
menu_entry() {
    xdotool mousemove --window "$window" 20 $((menu_bar / 2)) click 1
    sleep 0.3
    xdotool key --clearmodifiers "$@" Return
}

# Velkan > Einlesen: A&btastung from 100 ms two entries up to 20 ms; &Aufzeichnen.
menu_entry Down
input_window() {
    running
    input=$(xdotool search --onlyvisible --name '^Velkan Einlesen$' 2>/dev/null | head -n 1)
    [[ -n $input ]]
}
wait_until 10 "the window \"Velkan Einlesen\"" input_window
window=$input
activate_window "the input window to be active"
xdotool key --clearmodifiers alt+b Up Up
sleep 0.2
xdotool key --clearmodifiers alt+a
sleep 0.5

# Velkan > Ausgeben, the second entry; there "Rauf " and the speed bar's End: 40 ms.
menu_entry Down Down
output_shown() {
    running
    xdotool search --onlyvisible --name '^Velkan Ausgebn$' 2>/dev/null | grep -qx "$output"
}
wait_until 10 "the output window again" output_shown
window=$output
activate_window "the output window to be active"
click $((64 + 16)) $((48 + 22))
wait_until 10 "\"Rauf \" to put out 2" eval '(($(writes | wc -l) >= 2))'
click $((64 + 130)) $((144 + 8))
xdotool key --clearmodifiers End

# "Rauf " ends at 255 with its information box: closed with Return.
run_box_open() {
    running
    box=$(xdotool search --onlyvisible --name '^Fehler 8\)$' 2>/dev/null | head -n 1)
    [[ -n $box ]]
}
wait_until 60 "the end of \"Rauf \"" run_box_open
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
wait_until 10 "the information box to close" eval '! run_box_open'
[[ $(writes | sort -n | tail -n 1) == 255 ]] || fail "the run did not reach 255"

# Back to "Einlesen": An&halten, then &Speichern… with the name typed.
window=$output
activate_window "the output window to be active"
menu_entry Down
wait_until 10 "the window \"Velkan Einlesen\"" input_window
window=$input
activate_window "the input window to be active"
xdotool key --clearmodifiers alt+h
dialog_open() {
    running
    dialog=$(xdotool search --onlyvisible --name '^Aufzeichnung speichern$' 2>/dev/null | head -n 1)
    [[ -n $dialog ]]
}
for ((tries = 0; tries < 3; tries++)); do
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+s
    for ((wait = 0; wait < 60; wait++)); do
        dialog_open && break
        sleep 0.1
    done
    dialog_open && break
done
dialog_open || fail "Alt+S opened no save dialog"
window=$dialog
activate_window "the save dialog to be active"
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$saved"
sleep 0.3
xdotool key --clearmodifiers Return
saved_or_retyped() {
    [[ -s $saved ]] && return 0
    # On a slow machine the first Return may have gone to the completer's list.
    if dialog_open && ((SECONDS - typed_at >= 3)); then
        xdotool key --clearmodifiers Return
        typed_at=$SECONDS
    fi
    return 1
}
typed_at=$SECONDS
wait_until 20 "the saved .vcd" saved_or_retyped
window=$input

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
