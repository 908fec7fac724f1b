#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: the tool under a limit of address space (ulimit -v 400000 in
# the program's own shell), on a real X server with a window manager. The
# input window "Einlesen" records, once alone and once while a 5 ms run steps
# in the output window; then Alt+S opens the save dialog: the run goes on,
# and Escape leaves the recording in the window, which SIGTERM then saves as
# the emergency file, with 0 on the port and status 0. How far the memory
# reaches depends on the machine's libraries, so each outcome a user can meet
# is accepted as long as nothing is lost: the box "Nicht genügend
# Arbeitsspeicher" instead of the dialog, the tool going on; or a library
# aborting the process, 0 the last value put out, the journal kept and
# offered at the next start.
# Usage: e2e_out_of_memory.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$here/x_session.sh"
# shellcheck source-path=SCRIPTDIR source=fast_run.sh
source "$here/fast_run.sh"

build=$(cd "${1:?usage: e2e_out_of_memory.sh BUILD_DIR}" && pwd)
session_prepare e2e_out_of_memory "$build/src/velkan" xwininfo
limit_kib=400000
fail_case=''

writes() { awk '$2 == "PortOut" { print $4 }' "$trace" 2>/dev/null; }
write_count() { writes | wc -l; }
status_reads() { awk '$2 == "PortIn" && $3 == 889' "$trace" 2>/dev/null | wc -l; }

# start_limited DATA STATE: the program with its address space limited, its
# emergency file below DATA, its journal below STATE.
start_limited() {
    XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/settings QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$1 \
        XDG_STATE_HOME=$2 bash -c 'ulimit -v "$1" && exec "$2" --port=sim --trace' limited "$limit_kib" "$program" \
        >"$trace" 2>"$work/stderr" &
    velkan_pid=$!
}

# Once the recording runs, the program's end by itself is one of the outcomes.
recording=0
running() {
    alive "$velkan_pid" && return 0
    ((recording)) || fail "the program ended early"
    ended_inside_library "($fail_case)" "$state"
    echo "e2e_out_of_memory: PASS (ended inside a library: $fail_case)"
    exit 0
}

found() {
    running
    found_window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n $found_window ]]
}

start_x_session
for how in alone during-run; do
    fail_case="Alt+S after recording $how, under ulimit -v $limit_kib"
    data=$work/data-$how state=$work/state-$how
    rm -f "$trace"
    recording=0
    start_limited "$data" "$state"
    wait_for_window
    if [[ $how == during-run ]]; then
        start_fast_run
        fast() { running; (($(write_count) > 100)); }
        wait_until 20 "the 5 ms run to make 100 steps" fast
    fi
    activate_window
    height=$(xwininfo -id "$window" | awk '/^  Height:/ { print $2 }')
    menu_bar=$((height - 331))
    ((menu_bar >= 0 && menu_bar < 60)) || fail "window height $height: no menu bar above 331 pixels"
    # Velkan > Einlesen, then A&btastung 20 ms and &Aufzeichnen.
    xdotool mousemove --window "$window" 20 $((menu_bar / 2)) click 1
    sleep 0.3
    xdotool key --clearmodifiers Down Return
    wait_until 10 "the window \"Velkan Einlesen\"" found '^Velkan Einlesen$'
    window=$found_window
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+b Up Up
    sleep 0.2
    before=$(status_reads)
    xdotool key --clearmodifiers alt+a
    recording=1
    recorded() { running; (($(status_reads) >= before + 40)); }
    wait_until 10 "the recording to take 40 readings" recorded

    # &Speichern…: the dialog opens (or the box of the shortage), and the
    # program lives on with it.
    xdotool key --clearmodifiers alt+s
    dialog_or_box() { found '^Aufzeichnung speichern$' || found '^velkan$'; }
    wait_until 20 "the save dialog or the box of the shortage" dialog_or_box
    dialog=$found_window
    dialog_name='^Aufzeichnung speichern$' close_key=Escape
    if ! found "$dialog_name"; then
        dialog_name='^velkan$' close_key=Return
    fi
    steps_before=$(write_count)
    sleep 1
    running
    if [[ $how == during-run ]]; then
        (($(write_count) >= steps_before + 50)) || fail "the run stopped while the dialog was open"
    fi
    xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers "$close_key"
    wait_until 10 "the save dialog to close" eval '! found "$dialog_name"'
    sleep 0.5

    # The recording stayed: SIGTERM saves it, as with no limit.
    recording=0
    kill -s TERM "$velkan_pid"
    wait_for_exit "after SIGTERM"
    [[ $(writes | tail -n 1) == 0 ]] || fail "the last write is $(writes | tail -n 1), not 0"
    files=("$data"/velkan/aufzeichnung-*.csv)
    [[ -f ${files[0]} ]] || fail "the recording was not kept: no emergency file in $data/velkan"
    rows=$(($(wc -l <"${files[0]}") - 1))
    ((rows >= 10)) || fail "the emergency file holds $rows rows, fewer than the recording's"
    shortage=''
    ! grep -q "Nicht genügend Arbeitsspeicher" "$work/stderr" || shortage=', memory ran short'
    [[ $close_key == Escape ]] || shortage=', the box of the shortage instead of the dialog'
    echo "e2e_out_of_memory: ok: $fail_case ($rows rows kept, $(write_count) writes, the last 0$shortage)"
done

fail_case=''
echo "e2e_out_of_memory: PASS"
