#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: a signal ends the tool like closing its window. On a real X server
# with a window manager, the run "Rauf " is started with a mouse click, and
# while it steps the program gets SIGTERM, SIGINT or SIGHUP: it must exit with
# status 0 and leave the port at 0. Under nohup (SIGHUP ignored at start) a
# SIGHUP must change nothing, and SIGTERM then ends it the same way. A signal
# or Alt+F4 during a 5 ms run leaves no step after the 0. Further
# signals while the program ends (after a signal or Alt+F4) change nothing, a
# signal during start-up ends it as a close does, a crash's signal (SIGSEGV,
# SIGBUS, SIGFPE, SIGILL, SIGABRT) leaves 0 and ends it by that signal, and
# when the X server goes away the port is still left at 0.
# Usage: e2e_signals.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
# shellcheck source-path=SCRIPTDIR source=fast_run.sh
source "$(dirname "${BASH_SOURCE[0]}")/fast_run.sh"

build=$(cd "${1:?usage: e2e_signals.sh BUILD_DIR}" && pwd)
# A case may make the program ignore signals: the cleanup kills what is left.
stop_signal=KILL
session_prepare e2e_signals "$build/src/velkan" xwininfo
fail_case=''

# The values written, one a line.
writes() { awk '$2 == "PortOut" { print $4 }' "$trace" 2>/dev/null; }
written() { writes | grep -qx "$1"; }

start_x_session

# Starts the program with the given signal settings, waits for its window and
# starts "Rauf " with a click; returns once the run has stepped to 3.
start_run() {
    rm -f "$trace"
    # The test runner may have left signals ignored; set what the case needs.
    start_program "$@"
    wait_for_window
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

    # The client area is 320 x 331 below the menu bar; the group "Durchläufe"
    # spans x 64..233, y 48..129 of it, and "Rauf " is its topmost item.
    local menu_bar
    find_menu_bar
    xdotool mousemove --window "$window" $((64 + 16)) $((menu_bar + 48 + 22)) click 1

    stepping() {
        alive "$velkan_pid" || fail "the program ended during the run"
        written 3
    }
    wait_until 10 "the run \"Rauf \" to step to 3 after the click" stepping
    written 1 || fail "the run did not start at 1"
}

# Sends the signal, checks that the program ends with status 0 and that the
# last value written is 0, after the run's values.
end_with() {
    local signal=$1
    kill -s "$signal" "$velkan_pid"
    wait_for_exit "after SIG$signal"
    local last
    last=$(writes | tail -n 1)
    [[ $last == 0 ]] || fail "the last write after SIG$signal is $last, not 0"
    (($(writes | tail -n 2 | head -n 1) >= 3)) || fail "the run's last value is missing before the 0"
    check_register "after SIG$signal"
}

# signal to send : signal ignored at start ('' for none)
cases=(
    "TERM:"
    "INT:"
    "HUP:"
    "HUP:HUP"
)
for entry in "${cases[@]}"; do
    IFS=: read -r signal ignored <<<"$entry"
    if [[ -z $ignored ]]; then
        fail_case="SIG$signal while the run steps"
        start_run --default-signal=HUP,INT,TERM
        end_with "$signal"
    else
        fail_case="SIG$signal ignored at start, as under nohup"
        start_run --default-signal=HUP,INT,TERM --ignore-signal="$ignored"
        kill -s "$signal" "$velkan_pid"
        steps_before=$(writes | wc -l)
        goes_on() {
            alive "$velkan_pid" || fail "the program ended on an ignored SIG$signal"
            (($(writes | wc -l) >= steps_before + 2))
        }
        wait_until 10 "the run to go on after the ignored SIG$signal" goes_on
        end_with TERM
    fi
    echo "e2e_signals: ok: $fail_case ($(writes | wc -l) writes, the last 0)"
done

# On the device: SIGKILL ends the program without a word to the port, whose
# register keeps the run's last value; the next start clears it.
if [[ -n ${VELKAN_E2E_DEVICE:-} ]]; then
    fail_case="SIGKILL while the run steps, then a new start"
    start_run --default-signal=HUP,INT,TERM
    kill -s KILL "$velkan_pid"
    wait "$velkan_pid" 2>/dev/null || true
    velkan_pid=''
    check_register "after SIGKILL"
    held=$(register_value)
    ((held >= 3)) || fail "the register holds $held after SIGKILL, not the run's value"
    rm -f "$trace"
    start_program
    wait_for_window
    wait_until 10 "the new start to write 0" written 0
    cleared=$(register_value)
    ((cleared == 0)) || fail "the new start left $cleared on the register"
    kill -s TERM "$velkan_pid"
    wait_for_exit "after SIGTERM"
    echo "e2e_signals: ok: $fail_case (the register kept $held, the new start cleared it)"
    cases+=(KILL)
fi

# The ending during a 5 ms run, where a step is nearly always due as the close
# is handled: nothing may follow the 0. Each way a few times.
fast_cases=(TERM TERM TERM close close close)
for how in "${fast_cases[@]}"; do
    fail_case="${how/close/Alt+F4} during a 5 ms run"
    [[ $how == close ]] || fail_case="SIG$how during a 5 ms run"
    rm -f "$trace"
    start_program --default-signal=HUP,INT,TERM
    wait_for_window
    start_fast_run
    fast() { alive "$velkan_pid" || fail "the program ended during the run"; (($(writes | wc -l) > 60)); }
    wait_until 20 "the run to make 60 steps" fast
    if [[ $how == close ]]; then
        xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        xdotool key --clearmodifiers alt+F4
    else
        kill -s "$how" "$velkan_pid"
    fi
    wait_for_exit "after $fail_case"
    [[ $(writes | tail -n 1) == 0 ]] || fail "the last writes are $(writes | tail -n 3 | paste -sd ' '), not ending in 0"
    echo "e2e_signals: ok: $fail_case ($(writes | wc -l) writes, the last 0)"
done

# A crash's signal while the run steps: its handler writes 0 to the port, and
# the process still ends by that signal (its default action, with the core
# dump where cores are kept). The crash of each cause is provoked inside the
# process by tst_crash_reset; here the signals come from outside.
crash_cases=(SEGV BUS FPE ILL ABRT)
for signal in "${crash_cases[@]}"; do
    fail_case="SIG$signal (a crash) while the run steps"
    start_run --default-signal=HUP,INT,TERM
    kill -s "$signal" "$velkan_pid"
    wait_until 10 "the program to end after SIG$signal" program_ended
    status=0
    wait "$velkan_pid" || status=$?
    velkan_pid=''
    ((status == 128 + $(kill -l "$signal"))) || fail "the program ended with status $status, not by SIG$signal"
    [[ $(writes | tail -n 1) == 0 ]] || fail "the last write after SIG$signal is $(writes | tail -n 1), not 0"
    (($(writes | tail -n 2 | head -n 1) >= 3)) || fail "the run's last value is missing before the 0"
    check_register "after SIG$signal"
    echo "e2e_signals: ok: $fail_case (status $status, the last write 0)"
done

# Further signals, as fast as they can be sent, from the first ending until the
# program has gone: the ending must not be cut short. first ending : later signal
second_cases=(
    "TERM:TERM"
    "INT:TERM"
    "TERM:HUP"
    "HUP:INT"
    "close:TERM"
    "close:HUP"
)
for entry in "${second_cases[@]}"; do
    IFS=: read -r first later <<<"$entry"
    fail_case="SIG$later while the program ends after ${first/close/Alt+F4}"
    [[ $first == close ]] || fail_case="SIG$later while the program ends after SIG$first"
    start_run --default-signal=HUP,INT,TERM
    if [[ $first == close ]]; then
        xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        # The signals follow the close's write of 0 at once: Alt+F4 is sent in
        # the background while the trace is watched.
        xdotool key --delay 0 --clearmodifiers alt+F4 &
        key_pid=$!
        until [[ $(<"$trace") == *"PortOut 888 0" ]] || ! alive "$velkan_pid"; do
            :
        done
    else
        kill -s "$first" "$velkan_pid"
    fi
    i=0
    while ((i < 100000)) && kill -s "$later" "$velkan_pid" 2>/dev/null; do
        ((++i))
    done
    wait_for_exit "after SIG$later during the ending"
    [[ $first != close ]] || wait "$key_pid" || true
    [[ $(writes | tail -n 1) == 0 ]] || fail "the last write is $(writes | tail -n 1), not 0"
    echo "e2e_signals: ok: $fail_case ($i later signals)"
done

# SIGTERM during start-up: from the moment the program catches it (before the
# port is opened) to about when its window appears. It ends with status 0 and
# leaves the port untouched or at 0.
# With builtins only, so that each look is quick; the shell and env that start
# the program are not it.
sigterm_caught() {
    [[ /proc/$velkan_pid/exe -ef $program ]] || return 1
    local key value
    while read -r key value; do
        [[ $key == SigCgt: ]] && { (((16#$value >> 14) & 1)); return; }
    done 2>/dev/null <"/proc/$velkan_pid/status"
    return 1
}
for delay in 0 0.01 0.03 0.06 0.1 0.15; do
    fail_case="SIGTERM ${delay}s after the program catches it, during start-up"
    rm -f "$trace"
    start_program --default-signal=HUP,INT,TERM
    deadline=$((SECONDS + 10))
    until sigterm_caught; do
        alive "$velkan_pid" || fail "the program ended before it caught SIGTERM"
        ((SECONDS < deadline)) || fail "the program did not catch SIGTERM within 10 s"
    done
    # Caught before the port is opened: nothing was written yet.
    [[ ! -s $trace ]] || fail "the program caught SIGTERM only after it had written to the port"
    [[ $delay == 0 ]] || sleep "$delay"
    kill -s TERM "$velkan_pid"
    wait_for_exit "after SIGTERM during start-up"
    last=$(writes | tail -n 1)
    [[ -z $last || $last == 0 ]] || fail "the last write is $last, not 0"
    echo "e2e_signals: ok: $fail_case ($(writes | wc -l) writes)"
done

# The X server goes away during a run: the program ends (Qt gives status 1),
# and on the way the port is set to 0. This ends the session, so it comes last.
fail_case="the X server killed during a run"
start_run --default-signal=HUP,INT,TERM
kill -s KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=''
wait_until 10 "the program to end without its display" program_ended
status=0
wait "$velkan_pid" || status=$?
velkan_pid=''
((status > 0 && status < 128)) || fail "the program ended with status $status, not by exit with a failure"
last=$(writes | tail -n 1)
[[ $last == 0 ]] || fail "the last write without the display is $last, not 0"
echo "e2e_signals: ok: $fail_case (status $status, the last write 0)"

fail_case=''
echo "e2e_signals: PASS ($((${#cases[@]} + ${#fast_cases[@]} + ${#crash_cases[@]} + ${#second_cases[@]} + 6 + 1)) cases)"
