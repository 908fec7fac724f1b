#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# End-to-end: the tool under standard streams a user may hand it. Started with
# stdin, stdout or stderr closed, it shows its window and ends by SIGTERM with
# status 0 (the closed descriptors are /dev/null in the process). With its
# trace into a pipe whose reader stops reading during a 5 ms run, the run goes
# on and a SIGTERM ends it at once with 0 on the port, which reaches the
# reader when it reads again. With the trace into "head -n 300", the trace
# ends with one line on standard error and the tool goes on.
# Usage: e2e_streams.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$here/x_session.sh"
# shellcheck source-path=SCRIPTDIR source=fast_run.sh
source "$here/fast_run.sh"

build=$(cd "${1:?usage: e2e_streams.sh BUILD_DIR}" && pwd)
session_prepare e2e_streams "$build/src/velkan" xwininfo python3 head
fail_case=''
reader_pid=''

writes() { awk '$2 == "PortOut" { print $1, $4 }' "$trace" 2>/dev/null; }
last_write() { writes | tail -n 1 | awk '{ print $2 }'; }

fail_details() {
    if [[ -n $reader_pid ]]; then
        kill -s CONT "$reader_pid" 2>/dev/null || true
    fi
}
stop_reader() {
    if [[ -n $reader_pid ]]; then
        kill -s CONT "$reader_pid" 2>/dev/null || true
        kill -s TERM "$reader_pid" 2>/dev/null || true
        wait "$reader_pid" 2>/dev/null || true
        reader_pid=''
    fi
}
trap 'stop_reader; session_cleanup' EXIT

start_x_session

# launch REDIRECTIONS...: starts the program with its trace on, the signals at
# their defaults, and the standard streams as the case gives them (evaluated).
launch() {
    eval "XDG_RUNTIME_DIR=\$work/runtime QT_QPA_PLATFORM=xcb \
        env --default-signal=HUP,INT,TERM,PIPE \"\$program\" --port=sim --trace $* &"
    velkan_pid=$!
}

# What the descriptor of the running program is.
descriptor() { readlink "/proc/$velkan_pid/fd/$1" 2>/dev/null || echo closed; }

# stream closed : redirections of the case
closed_cases=(
    "stdin:<&- >\"\$trace\" 2>\"\$work/stderr\""
    "stdout:>&- 2>\"\$work/stderr\""
    "stderr:>\"\$trace\" 2>&-"
    "all three:<&- >&- 2>&-"
)
for entry in "${closed_cases[@]}"; do
    name=${entry%%:*} redirections=${entry#*:}
    fail_case="$name closed at start"
    rm -f "$trace" "$work/stderr"
    launch "$redirections"
    wait_for_window
    for fd in 0 1 2; do
        target=$(descriptor "$fd")
        case $name:$fd in
        stdin:0 | stdout:1 | stderr:2 | all*)
            [[ $target == /dev/null ]] || fail "descriptor $fd is $target, not /dev/null" ;;
        esac
    done
    kill -s TERM "$velkan_pid"
    wait_for_exit "after SIGTERM"
    if [[ -s $trace ]]; then
        [[ $(last_write) == 0 ]] || fail "the last write is $(last_write), not 0"
    fi
    echo "e2e_streams: ok: $fail_case (window shown, ended by SIGTERM with status 0)"
done

mkfifo "$work/fifo"

# A reader that stops: the pipe is made small (one page) so it is full soon
# after the reader stops; the run must go on, and SIGTERM must end the tool
# well within 2 s although nobody reads.
fail_case="a trace reader that stops reading"
rm -f "$trace" "$work/stderr"
# The reader opens the pipe and makes it small before the program opens it;
# it ends at the end of file after the first data.
python3 -c '
import fcntl, os, sys, time
fifo, out, ready = sys.argv[1:]
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
os.set_blocking(fd, True)
open(ready, "w").close()
seen = False
with open(out, "wb", buffering=0) as sink:
    while True:
        data = os.read(fd, 65536)
        if data:
            seen = True
            sink.write(data)
        elif seen:
            break
        else:
            time.sleep(0.01)
' "$work/fifo" "$trace" "$work/reader_ready" &
reader_pid=$!
reader_ready() { alive "$reader_pid" || fail "the reader did not start"; [[ -e $work/reader_ready ]]; }
wait_until 10 "the reader to open the pipe" reader_ready
# shellcheck disable=SC2016 # expanded by launch
launch '>"$work/fifo" 2>"$work/stderr"'
wait_for_window
start_fast_run
fast() { running; (($(writes | wc -l) > 100)); }
wait_until 20 "the run to make 100 steps" fast
kill -s STOP "$reader_pid"
sleep 2
running
stopped_at=$(writes | tail -n 1 | awk '{ print $1 }')
sent=$(date +%s%N)
kill -s TERM "$velkan_pid"
sleep 0.1
kill -s CONT "$reader_pid"
wait_until 10 "the program to end after SIGTERM" program_ended
took=$((($(date +%s%N) - sent) / 1000000))
status=0
wait "$velkan_pid" || status=$?
velkan_pid=''
((status == 0)) || fail "the program ended with status $status after SIGTERM"
((took < 2000)) || fail "the program took $took ms to end after SIGTERM"
wait "$reader_pid" || true
reader_pid=''
[[ $(last_write) == 0 ]] || fail "the last write is $(last_write), not 0"
# The run went on while nobody read: no gap of half a second in its steps.
gap=$(writes | awk -v from="$stopped_at" '$1 >= from - 1 { if (n++ && $1 - t > g) g = $1 - t; t = $1 } END { printf "%d", g * 1000 }')
((gap < 500)) || fail "the run stood still for $gap ms while the reader did not read"
echo "e2e_streams: ok: $fail_case (ended $took ms after SIGTERM, longest gap in the steps $gap ms)"

# A reader that goes away: head takes 300 lines and ends. The trace ends with
# one line on standard error; the run goes on and SIGTERM ends it with status 0.
fail_case="the trace into head -n 300"
rm -f "$trace" "$work/stderr"
head -n 300 <"$work/fifo" >"$trace" &
reader_pid=$!
# shellcheck disable=SC2016 # expanded by launch
launch '>"$work/fifo" 2>"$work/stderr"'
wait_for_window
start_fast_run
reader_gone() { running; ! alive "$reader_pid"; }
wait_until 20 "head to take 300 lines" reader_gone
wait "$reader_pid" || true
reader_pid=''
trace_ended() { running; grep -q 'Trace beendet' "$work/stderr"; }
wait_until 10 "the message that the trace has ended" trace_ended
sleep 0.5
running
kill -s TERM "$velkan_pid"
wait_for_exit "after SIGTERM, with the trace ended"
[[ $(wc -l <"$trace") == 300 ]] || fail "head got $(wc -l <"$trace") lines, not 300"
messages=$(grep -c '^velkan: Trace' "$work/stderr" || true)
((messages == 1)) || fail "$messages lines on standard error about the trace, not 1"
echo "e2e_streams: ok: $fail_case ($(grep '^velkan: Trace' "$work/stderr"))"

fail_case=''
echo "e2e_streams: PASS ($((${#closed_cases[@]} + 2)) cases)"
