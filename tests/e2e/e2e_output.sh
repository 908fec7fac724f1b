#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end run of the output window on a real X server with a window manager:
# keys typed into the value field reach the port, leaving the field limits the
# value to 255, and closing the window with Alt+F4 clears the port.
# Usage: e2e_output.sh BUILD_DIR (the program is BUILD_DIR/src/velkan; the
# screenshot is saved as BUILD_DIR/velkan-e2e.png).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_output.sh BUILD_DIR}" && pwd)
screenshot=$build/velkan-e2e.png
session_prepare e2e "$build/src/velkan" import compare

expected=()
# On a failure, the calls expected so far.
fail_details() {
    ((${#expected[@]})) || return 0
    echo "--- expected port calls, in order:"
    printf '%s\n' "${expected[@]}"
}

# Waits for the trace to hold all expected calls, then compares them.
check_trace() {
    local want=${#expected[@]}
    trace_complete() {
        (($(operations | wc -l) >= want)) && return 0
        running
        return 1
    }
    wait_until 10 "$1" trace_complete
    local got
    got=$(operations | head -n "$want")
    [[ $got == "$(printf '%s\n' "${expected[@]}")" ]] || fail "wrong port calls $1"
}

start_x_session
start_program
wait_for_window

# The output window's 0 and its read-back, then the control register as the
# tool finds it (parport_pc's claim and the simulated port: INIT high, 12).
expected=("PortOut 888 0" "PortIn 888 0" "PortIn 890 12")
check_trace "at start"

activate_window

# The value field has the focus with its "0" selected: the first digit replaces it.
for step in "9:9:9" "99:99:9" "999:231:9"; do
    IFS=: read -r value byte key <<<"$step"
    xdotool key --clearmodifiers "$key"
    expected+=("PortOut 888 $value" "PortIn 888 $byte")
    check_trace "after typing 9 up to $value"
    check_register "after typing 9 up to $value"
done

# Leaving the field puts the nearer limit in place of 999.
xdotool key --clearmodifiers Tab
expected+=("PortOut 888 255" "PortIn 888 255")
check_trace "after Tab left the field"
check_register "after Tab left the field"

# A screenshot once the window has finished painting.
save_screenshot 10 "$screenshot"

# Closing as a user does: Alt+F4 through the window manager.
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4"

expected+=("PortOut 888 0")
check_trace "after closing"
check_register "after closing"
(($(operations | wc -l) == ${#expected[@]})) || fail "port calls after the expected ones"
last_out=$(operations | grep '^PortOut' | tail -n 1)
[[ $last_out == "PortOut 888 0" ]] || fail "the last write is \"$last_out\", not 0"
check_trace_form

echo "e2e: PASS ($(wc -l <"$trace") port calls traced)"
