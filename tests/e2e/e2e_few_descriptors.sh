#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: "Speichern…" with few descriptors left, as after "ulimit -n 18",
# the recording's journal holding one of them. The tool records in the input
# window and is asked to save twice. How far so few descriptors reach depends
# on the machine (the dialog's own threads, the toolkit's, the save's), so
# each outcome a user can meet is accepted as long as nothing is lost:
#  - the journal finds no descriptor to begin or go on with: its box says
#    so (a crash would lose the recording), and it goes on in memory;
#  - the save goes through: the file is a workbook;
#  - the save finds no descriptor: its box says so, the recording stays and
#    the next "Speichern…" opens again;
#  - a library aborts the process (GLib's "Creating pipes for GWakeup: Too
#    many open files", SIGTRAP): 0 is the last value put out, the journal
#    is kept, and the next start offers it (where the journal's box came
#    first, the loss it announced; where the abort came before the first
#    rows reached the journal, it has none and the next start removes it).
# After the saves, Alt+F4 ends the tool with status 0 and 0 on the port,
# "Nein" given up the recording where it is still unsaved.
# Usage: e2e_few_descriptors.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_few_descriptors.sh BUILD_DIR}" && pwd)
session_prepare e2e_few_descriptors "$build/src/velkan" prlimit import
fail_details() {
    echo "outcomes before: ${outcomes[*]:-none}"
    import -window root "$build/velkan-e2e-few-descriptors-fail.png" 2>/dev/null || true
}
state=$work/state

# Once the recording runs, the program's end by itself is one of the outcomes.
recording=0 unsaved=1 saved_file='' warned=''
outcomes=()
running() {
    alive "$velkan_pid" && return 0
    ((recording)) || fail "the program ended early"
    ended_inside_library "${fail_case:+at }${fail_case:-after the saves}" "$state" "${saved_file:-$warned}"
    echo "e2e_few_descriptors: PASS (outcomes: ${outcomes[*]:+${outcomes[*]}, }ended inside a library)"
    exit 0
}

start_x_session
start_program XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$state" prlimit --nofile=18
wait_for_window
activate_window

named_window() {
    running
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n $found ]]
}
# close_box: the box in $found closed with Return.
close_box() {
    xdotool windowactivate --sync "$found" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    wait_until 10 "the box to close" eval '! named_window "^velkan$"'
}

open_input_window
xdotool key --clearmodifiers alt+a
recording=1
sleep 1
# An&halten. The journal may find no descriptor to go on with: its box says
# so, the recording goes on in memory, and An&halten follows the box.
for ((try = 0; try < 3; try++)); do
    if named_window '^velkan$'; then
        outcomes+=("journal stopped")
        warned=WARNED
        close_box
    fi
    window=$input
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+h
    sleep 0.5
    named_window '^velkan$' || break
done
dialog_or_box() { named_window '^Aufzeichnung speichern$' || named_window '^velkan$'; }
saved_or_box() { running; [[ -s $target ]] || named_window '^velkan$'; }

# Twice: Alt+S, a name typed into the dialog, Return; then the file, or the
# box that says why it was not saved, closed with Return.
for attempt in 1 2; do
    fail_case="save $attempt"
    target=$work/aufzeichnung-$attempt.xlsx
    window=$input
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+s
    wait_until 10 "the save dialog or the box of a failed save" dialog_or_box
    if named_window '^Aufzeichnung speichern$'; then
        window=$found
        type_into_save_dialog "$target"
        wait_until 20 "the file or the box of the failed save" saved_or_box
    fi
    if [[ -s $target ]]; then
        [[ $(head -c 2 "$target") == PK ]] || fail "the saved $target is no workbook"
        outcomes+=("saved")
        unsaved=0 saved_file=$target
        continue
    fi
    outcomes+=("refused")
    close_box
done
fail_case=''

window=$input
if ((unsaved)); then
    close_giving_up_recording
else
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+F4
    wait_for_exit "after Alt+F4"
    last_data_write_is_zero "after Alt+F4"
fi
echo "e2e_few_descriptors: PASS (outcomes: ${outcomes[*]})"
