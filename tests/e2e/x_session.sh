# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# shellcheck shell=bash
# Shared set-up of the end-to-end scripts: Xvfb on a free display with openbox,
# the program on the simulated port with its trace, and helpers to wait, fail
# and read the trace. Sourcing only defines functions. Under set -euo pipefail:
#   source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
#   session_prepare NAME PROGRAM [TOOL...]  # exit 77 without a tool; $work, $trace
#   start_x_session; start_program [ENV_ARG...]; wait_for_window  # $velkan_pid, $window
# (or start_output_window [ENV_ARG...] for all three, the window active and its
# menu bar found), then activate_window, find_menu_bar, click, menu_entry,
# open_input_window, choose_sampling, start_recording_at,
# open_output_window, start_fast_run_up, close_run_box, run_up_to_255,
# save_through_dialog, record_whole_run_up, save_screenshot, take_screenshot, wait_for_exit, fail, wait_until,
# running, writes, operations, check_trace_form as needed. Messages start with NAME; fail shows
# $fail_case if set and calls the script's fail_details if defined. The cleanup
# on exit sends $stop_signal (TERM unless set before) to what still runs.
# The program runs on the simulated port unless VELKAN_E2E_PORT names another
# setting (auto). With VELKAN_E2E_DEVICE set, as root in the virtual PC, the
# program must say that it took that device, and check_register compares the
# device's data register, read through /dev/port, with the last write.
# There, on a read-only root, no screenshots are taken.

# session_prepare NAME PROGRAM [TOOL...]: checks the tools the session and the
# script need, and the program, then sets up the work folder and the cleanup.
session_prepare() {
    session_name=$1 program=$2
    shift 2
    local missing=() tool
    for tool in Xvfb openbox xdotool xprop "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "$session_name: skipped, missing ${missing[*]} (bash scripts/test installs them)"
        exit 77
    fi
    [[ -x $program ]] || { echo "$session_name: FAIL: no program at $program"; exit 1; }

    work=$(mktemp -d)
    trace=$work/trace
    xvfb_pid='' openbox_pid='' velkan_pid='' window=''
    stop_signal=${stop_signal:-TERM}
    trap session_cleanup EXIT
    mkdir -m 700 "$work/runtime"
}

stop_process() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill -s "$stop_signal" "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

session_cleanup() {
    stop_process "$velkan_pid"
    stop_process "$openbox_pid"
    stop_process "$xvfb_pid"
    rm -rf "$work"
}

# fail MESSAGE: reports the failure with the trace and the program's standard
# error, and ends the script with status 1.
fail() {
    echo "$session_name: FAIL${fail_case:+ ($fail_case)}: $1"
    if declare -F fail_details >/dev/null; then
        fail_details
    fi
    echo "--- trace (program's standard output):"
    cat "$trace" 2>/dev/null || true
    echo "--- program's standard error:"
    cat "$work/stderr" 2>/dev/null || true
    exit 1
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

alive() { kill -0 "$1" 2>/dev/null; }
running() { alive "$velkan_pid" || fail "the program ended early"; }

# The trace as "PortOut 888 0" lines, without the times.
operations() { [[ -f $trace ]] && awk '{ print $2, $3, $4 }' "$trace"; }

# Fails on the first trace line that is not "TIME PortOut|PortIn 888 VALUE",
# a control register line "TIME PortOut|PortIn 890 VALUE" or a turn of the
# data lines "TIME PortDir 888 0|1".
check_trace_form() {
    local bad_line
    bad_line=$(grep -Evm1 -e '^[0-9]+\.[0-9]{6} Port(Out|In) 888 -?[0-9]+$' \
        -e '^[0-9]+\.[0-9]{6} Port(Out|In) 890 [0-9]+$' -e '^[0-9]+\.[0-9]{6} PortDir 888 [01]$' "$trace" || true)
    [[ -z $bad_line ]] || fail "trace line of the wrong form: $bad_line"
}

display_known() {
    alive "$xvfb_pid" || return 2
    [[ $(wc -l <"$work/display") -ge 1 ]]
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds (status 0) or
# gives up (status 2, or SECONDS passed); the status of the last run.
wait_for() {
    local deadline=$((SECONDS + $1)) status
    shift
    while :; do
        status=0
        "$@" || status=$?
        ((status != 0 && status != 2 && SECONDS < deadline)) || return "$status"
        sleep 0.05
    done
}

# The display takes a client: the first one, on a display another server
# started at the same moment may also claim, may be refused.
display_accepts() {
    alive "$xvfb_pid" || return 2
    xdpyinfo >/dev/null 2>&1
}

wm_running() {
    alive "$openbox_pid" || return 2
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# stop_x_session: ends the window manager and the X server of a try that
# failed.
stop_x_session() {
    stop_process "$openbox_pid"
    stop_process "$xvfb_pid"
    openbox_pid='' xvfb_pid=''
}

# try_x_session [DISPLAY_NUMBER]: Xvfb on that display, or on the first free
# one, and openbox on it; fails (and stops what it started) where the server
# does not start, does not take a client, or the window manager cannot open
# the display.
try_x_session() {
    : >"$work/display"
    Xvfb ${1:+":$1"} -displayfd 3 -screen 0 "${screen_size:-1024x768x24}" -nolisten tcp \
        3>"$work/display" 2>>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 20 display_known || { stop_x_session; return 1; }
    DISPLAY=:$(head -n 1 "$work/display")
    export DISPLAY
    unset WAYLAND_DISPLAY
    wait_for 10 display_accepts || { stop_x_session; return 1; }

    # An empty configuration folder: openbox's own defaults, Alt+F4 included.
    mkdir -p "$work/config"
    XDG_CONFIG_HOME=$work/config openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_for 20 wm_running || { stop_x_session; return 1; }
}

# An X server on a free display (its screen $screen_size, 1024x768x24 unless
# set), and a window manager, which a user always has
# and which turns Alt+F4 into a close request. A display that refuses its
# first client (two sessions starting at once) is given up for another
# display number, chosen at random above those a desktop uses.
start_x_session() {
    local try number=''
    for ((try = 1; try <= 5; try++)); do
        try_x_session ${number:+"$number"} && return 0
        echo "$session_name: display :$(head -n 1 "$work/display" 2>/dev/null) refused its first client (try $try), another one"
        number=$((100 + RANDOM % 800))
        while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do
            number=$((100 + RANDOM % 800))
        done
    done
    cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null
    fail "no X session after $((try - 1)) tries"
}

# shellcheck disable=SC2120 # the arguments are optional
# start_program [ENV_ARG...]: starts the program in the background, its port
# calls traced to $trace; ENV_ARG... go to env (e.g. signal settings). The
# session's journals are its own ($work/state unless ENV_ARG... say
# otherwise): a recording another script left unsaved is not offered here.
# So is its configuration ($work/settings, empty at the session's first
# start): the frames the windows keep come from this session's runs only.
start_program() {
    XDG_RUNTIME_DIR=$work/runtime XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/settings QT_QPA_PLATFORM=xcb \
        env "$@" \
        "$program" --port="${VELKAN_E2E_PORT:-sim}" --trace >"$trace" 2>"$work/stderr" &
    velkan_pid=$!
}

# The data register at 0x378 as root reads it through /dev/port.
register_value() { dd if=/dev/port bs=1 skip=$((0x378)) count=1 2>/dev/null | od -An -tu1 | tr -d ' '; }

# check_register [WHAT]: with VELKAN_E2E_DEVICE set, the data register must
# hold the low 8 bits of the last value written.
check_register() {
    [[ -n ${VELKAN_E2E_DEVICE:-} ]] || return 0
    local last held
    last=$(awk '$2 == "PortOut" && $3 == 888 { value = $4 } END { print value }' "$trace")
    [[ -n $last ]] || fail "no write in the trace ${1:-}"
    held=$(register_value)
    ((held == ((last % 256) + 256) % 256)) ||
        fail "the register holds $held ${1:-}, the last write was $last"
}

# register_steps WHAT: with VELKAN_E2E_DEVICE set, the data register must take
# three different values within 10 s.
register_steps() {
    [[ -n ${VELKAN_E2E_DEVICE:-} ]] || return 0
    local seen=() value deadline=$((SECONDS + 10))
    while ((${#seen[@]} < 3)); do
        ((SECONDS < deadline)) || fail "the register took only the values ${seen[*]} $1"
        value=$(register_value)
        [[ " ${seen[*]} " == *" $value "* ]] || seen+=("$value")
        sleep 0.02
    done
}

window_mapped() {
    alive "$velkan_pid" || fail "the program ended before its window appeared"
    window=$(xdotool search --onlyvisible --name '^Velkan Ausgebn$' 2>/dev/null | head -n 1)
    [[ -n $window ]] || return 1
    [[ -z ${VELKAN_E2E_DEVICE:-} ]] || grep -qxF "velkan: Port: $VELKAN_E2E_DEVICE" "$work/stderr" ||
        fail "the program did not take $VELKAN_E2E_DEVICE"
}

wait_for_window() { wait_until 30 "the window \"Velkan Ausgebn\"" window_mapped; }

window_active() { running; [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; }

# shellcheck disable=SC2120 # WHAT is optional
activate_window() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    wait_until 10 "${1:-the window to be active}" window_active
}

# The values written to the data register, one a line.
writes() { awk '$2 == "PortOut" && $3 == 888 { print $4 }' "$trace" 2>/dev/null; }

# find_menu_bar: $menu_bar, the height of the menu bar of the window in
# $window above its 331 pixels of client area.
find_menu_bar() {
    local height
    height=$(xwininfo -id "$window" | awk '/^  Height:/ { print $2 }')
    menu_bar=$((height - 331))
    ((menu_bar >= 0 && menu_bar < 60)) || fail "window height $height: no menu bar above 331 pixels"
}

# click X Y: a click at X, Y of the client area of $window, below its menu
# bar ($menu_bar, from find_menu_bar).
click() { xdotool mousemove --window "$window" "$1" $((menu_bar + $2)) click 1; }

# menu_entry KEY...: the menu "Velkan" of $window, then the entry reached with
# KEY... (Down for Einlesen, Down Down for Ausgeben) and Return.
menu_entry() {
    xdotool mousemove --window "$window" 20 $((menu_bar / 2)) click 1
    sleep 0.3
    xdotool key --clearmodifiers "$@" Return
}

# open_input_window: Velkan > Einlesen, the first entry of the menu of the
# output window in $window; waits for the input window and makes it $window
# (and $input), active.
open_input_window() {
    local menu_bar
    find_menu_bar
    menu_entry Down
    wait_until 10 'the window "Velkan Einlesen"' input_window_shown
    window=$input
    activate_window "the input window to be active"
}

# open_output_window: Velkan > Ausgeben, the second entry of the menu of the
# input window in $window; waits for the output window in $output and makes it
# $window, active.
# shellcheck disable=SC2154 # the script keeps the output window in $output
open_output_window() {
    menu_entry Down Down
    wait_until 10 "the output window again" output_window_shown
    window=$output
    activate_window "the output window to be active"
}

output_window_shown() {
    running
    xdotool search --onlyvisible --name '^Velkan Ausgebn$' 2>/dev/null | grep -qx "$output"
}

# start_fast_run_up LINES: "Rauf ", the topmost item of "Durchläufe" of the
# output window in $window (its $menu_bar found), until the trace holds LINES
# writes, then the speed bar's End: 40 ms.
start_fast_run_up() {
    local lines=$1
    click $((64 + 16)) $((48 + 22))
    wait_until 10 "\"Rauf \" to put out 2" eval "((\$(writes | wc -l) >= $lines))"
    click $((64 + 130)) $((144 + 8))
    xdotool key --clearmodifiers End
}

# close_run_box SECONDS: "Rauf " ends at 255 with its information box, which
# takes the keyboard: waits SECONDS at the most for it and closes it with
# Return.
close_run_box() {
    wait_until "$1" "the end of \"Rauf \"" run_box_open
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Return
    wait_until 10 "the information box to close" eval '! run_box_open'
}

run_box_open() {
    running
    box=$(xdotool search --onlyvisible --name '^Fehler 8\)$' 2>/dev/null | head -n 1)
    [[ -n $box ]]
}

# run_up_to_255: "Rauf " at 40 ms in the output window in $window, its $menu_bar
# found, to its end at 255, the information box closed.
run_up_to_255() {
    start_fast_run_up 2
    close_run_box 60
    [[ $(writes | sort -n | tail -n 1) == 255 ]] || fail "the run did not reach 255"
}

input_window_shown() {
    running
    input=$(xdotool search --onlyvisible --name '^Velkan Einlesen$' 2>/dev/null | head -n 1)
    [[ -n $input ]]
}

# save_through_dialog FILE WHAT: Alt+S ("Speichern…") in the input window
# ($input), FILE typed into the save dialog's name field and Return, until
# FILE has been written (WHAT names it where it is not); $window is the input
# window again after it. No file of the folder may begin like FILE's name,
# so that the completer's list is closed when Return is pressed.
save_through_dialog() {
    local tries wait typed_at
    save_target=$1
    window=$input
    for ((tries = 0; tries < 3; tries++)); do
        activate_window "the input window to be active"
        xdotool key --clearmodifiers alt+s
        for ((wait = 0; wait < 60; wait++)); do
            save_dialog_open && break
            sleep 0.1
        done
        save_dialog_open && break
    done
    save_dialog_open || fail "Alt+S opened no save dialog"
    window=$dialog
    type_into_save_dialog "$save_target"
    typed_at=$SECONDS
    wait_until 20 "$2" saved_or_retyped
    # The file is in place a moment before the save's progress window goes
    # and the input window has the keys again; keys sent before would reach
    # the progress window.
    window=$input
    wait_until 10 "the input window to have the keys after the save" window_active
}

# type_into_save_dialog FILE: the save dialog in $window made active, FILE
# typed over its name field, and Return.
type_into_save_dialog() {
    activate_window "the save dialog to be active"
    sleep 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.3
    xdotool key --clearmodifiers Return
}

save_dialog_open() {
    running
    dialog=$(xdotool search --onlyvisible --name '^Aufzeichnung speichern$' 2>/dev/null | head -n 1)
    [[ -n $dialog ]]
}

saved_or_retyped() {
    [[ -s $save_target ]] && return 0
    # On a slow machine the first Return may have gone to the completer's list.
    if save_dialog_open && ((SECONDS - typed_at >= 3)); then
        xdotool key --clearmodifiers Return
        typed_at=$SECONDS
    fi
    return 1
}

# record_whole_run_up FILE WHAT: starts the program (its data in
# $work/data); "Einlesen" records at 20 ms while the output window runs
# "Rauf " at 40 ms to its end at 255; then An&halten, and the recording saved
# as FILE through the dialog (WHAT names it). $output is the output window,
# $window the input window after it.
record_whole_run_up() {
    start_output_window XDG_DATA_HOME="$work/data"

    # Velkan > Einlesen: recording at 20 ms.
    open_input_window
    start_recording_at 2
    sleep 0.5

    # Velkan > Ausgeben; there "Rauf " at 40 ms to its end at 255.
    open_output_window
    run_up_to_255

    # Back to "Einlesen": An&halten, then &Speichern… with the name typed.
    window=$output
    activate_window "the output window to be active"
    open_input_window
    xdotool key --clearmodifiers alt+h
    save_through_dialog "$1" "$2"
}

# True once two screenshots in a row are the same, the latest in $work/a.png.
window_painted() {
    running
    import -window "$window" -frame "$work/b.png"
    local same
    same=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1) || true
    [[ $same =~ ^0( |$) ]] && return 0
    mv "$work/b.png" "$work/a.png"
    return 1
}

# save_screenshot SECONDS FILE: saves the window to FILE once it has finished
# painting, waiting SECONDS at the most.
save_screenshot() {
    local seconds=$1 file=$2
    [[ -z ${VELKAN_E2E_DEVICE:-} ]] || return 0
    import -window "$window" -frame "$work/a.png"
    wait_until "$seconds" "the window to finish painting" window_painted
    cp "$work/a.png" "$file"
    echo "$session_name: screenshot $file"
}

# take_screenshot FILE: saves the window to FILE as it is now, for a window
# that never stands still (a run steps it every 600 ms, and on a loaded
# machine two pictures in a row may never be the same).
take_screenshot() {
    local file=$1
    [[ -z ${VELKAN_E2E_DEVICE:-} ]] || return 0
    import -window "$window" -frame "$file"
    echo "$session_name: screenshot $file"
}

program_ended() { ! alive "$velkan_pid"; }

# wait_for_exit WHEN: waits until the program has ended (WHEN, e.g. "after
# Alt+F4", completes the messages) and fails unless its status is 0.
wait_for_exit() {
    local when=$1
    wait_until 10 "the program to end $when" program_ended
    local status=0
    wait "$velkan_pid" || status=$?
    velkan_pid=''
    ((status == 0)) || fail "the program ended with status $status $when"
}

# close_giving_up_recording: Alt+F4 in the input window in $window asks
# about the unsaved recording (the box's focus goes from "Ja" to "Nein" with
# Tab); "Nein" gives it up, and the tool ends with status 0 and 0 last put
# out on the data register.
close_giving_up_recording() {
    activate_window "the input window to be active"
    xdotool key --clearmodifiers alt+F4
    wait_until 10 "the question about the unsaved recording" question_open
    sleep 0.5
    xdotool key --clearmodifiers Tab space
    wait_for_exit "after Alt+F4"
    last_data_write_is_zero "after Alt+F4"
}

# The question's box has the input window's caption: two windows of that name.
question_open() { running; (($(xdotool search --onlyvisible --name '^Velkan Einlesen$' 2>/dev/null | wc -l) >= 2)); }

# last_data_write_is_zero WHEN: the trace's last write to the data register is 0.
last_data_write_is_zero() {
    local last
    last=$(awk '$2 == "PortOut" && $3 == 888 { value = $4 } END { print value }' "$trace")
    [[ $last == 0 ]] || fail "the last value put out $1 is ${last:-none}, not 0"
    check_register "$1"
}

# ended_inside_library WHEN STATE [SAVED|WARNED]: the program, with a
# recording and its journal below STATE, has ended by itself WHEN. Under a limit of
# descriptors or memory that is an outcome a user can meet: a library it
# uses aborts (GLib ends the process with SIGTRAP when it finds no descriptor
# for a thread's wake-up pipe). Nothing may be lost then: the process ended
# by SIGTRAP or SIGABRT, 0 is the last value put out, the journal is kept,
# and the next start, without the limit, offers it; unless the recording
# was saved to the file SAVED before, or the tool had said (WARNED, its box)
# that its journal could not be made or go on, so that a crash would lose it.
# An abort before the recording's first rows reached its journal leaves the
# journal with its header alone (a crash may lose the last second): the next
# start then has nothing to offer and removes it.
# Fails otherwise.
ended_inside_library() {
    local when=$1 state=$2 saved=${3:-} status=0
    wait "$velkan_pid" || status=$?
    velkan_pid=''
    cp "$trace" "$work/trace.ended"
    cp "$work/stderr" "$work/stderr.ended"
    case $status in
    133) aborted_by=SIGTRAP ;;
    134) aborted_by=SIGABRT ;;
    *) fail "the program ended $when with status $status, not by an abort inside a library" ;;
    esac
    last_data_write_is_zero "before the abort $when"
    if [[ $saved == WARNED ]]; then
        echo "$session_name: ended $when inside a library ($aborted_by), the recording's loss announced by the journal's box"
        return 0
    fi
    if [[ -n $saved && -s $saved ]]; then
        echo "$session_name: ended $when inside a library ($aborted_by), the recording saved before"
        return 0
    fi
    (($(find "$state/velkan" -name '*.journal' 2>/dev/null | wc -l) == 1)) ||
        fail "the program ended $when ($aborted_by) without the recording's journal"
    local journal lines
    journal=$(find "$state/velkan" -name '*.journal')
    lines=$(wc -l <"$journal")
    echo "$session_name: the journal left: $lines lines, $(stat -c %s "$journal") bytes"

    start_program XDG_STATE_HOME="$state"
    wait_for_window
    if ((lines <= 1)); then
        sleep 3
        ! journal_offered || fail "the next start offered a journal without rows"
        [[ ! -e $journal ]] || fail "the next start kept a journal without rows"
        kill -s TERM "$velkan_pid"
        wait_for_exit "after SIGTERM"
        echo "$session_name: ended $when inside a library ($aborted_by) before the recording's first rows;" \
            "0 on the port, the journal without rows removed at the next start"
        return 0
    fi
    wait_until 20 "the next start to offer the recording" journal_offered
    kill -s TERM "$velkan_pid"
    wait_for_exit "after SIGTERM with the offer open"
    echo "$session_name: ended $when inside a library ($aborted_by," \
        "$(grep -m1 -E 'ERROR|Too many' "$work/stderr.ended" || echo 'no message')); 0 on the port, the journal offered"
}

journal_offered() {
    alive "$velkan_pid" || fail "the program ended before it offered the journal"
    xdotool search --onlyvisible --name '^Velkan Einlesen$' >/dev/null 2>&1
}

# start_output_window [ENV_ARG...]: start_program with ENV_ARG..., then waits
# for the output window, makes it $window and $output, active, its $menu_bar
# found.
start_output_window() {
    start_program "$@"
    wait_for_window
    output=$window
    activate_window
    find_menu_bar
}

# choose_sampling ENTRIES: "A&btastung" of the input window, from its 100 ms
# ENTRIES entries up (2 for 20 ms, 4 for 5 ms).
choose_sampling() {
    local keys=() entry
    for ((entry = 0; entry < $1; entry++)); do keys+=(Up); done
    xdotool key --clearmodifiers alt+b "${keys[@]}"
    sleep 0.2
}

# start_recording_at ENTRIES: choose_sampling ENTRIES, then "&Aufzeichnen".
start_recording_at() {
    choose_sampling "$1"
    xdotool key --clearmodifiers alt+a
}
