#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# End-to-end: a run after the process was stopped for less than a second (as
# by a swapped-out machine or a suspended laptop; here SIGSTOP and SIGCONT).
# "Endlos Rauf" steps every 40 ms and is stopped three times, for 300, 550 and
# 800 ms. The missed steps are dropped, not made up in a burst: no two steps
# are closer than half the interval, and after the stalls the steps fall on the
# grid they fell on before. SIGTERM then ends it with status 0 and 0 on the port.
# Usage: e2e_stall.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$here/x_session.sh"
# shellcheck source-path=SCRIPTDIR source=fast_run.sh
source "$here/fast_run.sh"

build=$(cd "${1:?usage: e2e_stall.sh BUILD_DIR}" && pwd)
# The cleanup must not leave a stopped program behind.
stop_signal=KILL
session_prepare e2e_stall "$build/src/velkan" xwininfo
interval=40
stalls=(0.3 0.55 0.8)

# The run's steps as times in ms, one a line; the 0 that follows a 256 belongs
# to the same step (the wrap), and the last write, once the program has ended,
# is the closing 0, not a step.
steps() {
    awk '$2 == "PortOut" {
        if (pending != "") print pending
        pending = (previous == 256 && $4 == 0) ? "" : sprintf("%.3f", $1 * 1000); previous = $4
    }
    END { if (!ended && pending != "") print pending }' ended="${1:-0}" "$trace"
}

start_x_session
start_program
wait_for_window
start_endless_run End
settled() { running; (($(steps | wc -l) > 40)); }
wait_until 30 "the run to make 40 steps" settled
# From here on every step is on the 40 ms grid.
from=$(steps | tail -n 1)
sleep 1
for stall in "${stalls[@]}"; do
    kill -s STOP "$velkan_pid"
    sleep "$stall"
    kill -s CONT "$velkan_pid"
    sleep 1.5
done
running
kill -s TERM "$velkan_pid"
wait_for_exit "after SIGTERM"
last=$(awk '$2 == "PortOut" { v = $4 } END { print v }' "$trace")
[[ $last == 0 ]] || fail "the last write is $last, not 0"

# The closest two steps, the stalls seen, and the median offset from the grid
# (in ms, -20 to 20) before the first stall and after the last; the first step
# after a stall comes at once and is off the grid.
read -r closest seen before after < <(steps 1 | awk -v from="$from" -v T="$interval" '
    $1 < from { next }
    n++ == 0 { origin = $1; t = $1; next }
    {
        gap = $1 - t; t = $1
        if (closest == "" || gap < closest) closest = gap
        if (gap > 5 * T) { stall++; next }
        phase = ($1 - origin) % T; if (phase >= T / 2) phase -= T
        if (stall == 0) pre[++np] = phase; else if (stall == 3) post[++nq] = phase
    }
    function median(a, n,   i, j, x) {
        for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        return n ? a[int((n + 1) / 2)] : "none"
    }
    END { printf "%.3f %d %s %s\n", closest, stall, median(pre, np), median(post, nq) }')
echo "e2e_stall: closest steps $closest ms apart, $seen stalls, grid offset ${before} ms before, ${after} ms after"
((seen == ${#stalls[@]})) || fail "$seen stalls in the trace, not ${#stalls[@]}"
awk -v c="$closest" -v T="$interval" 'BEGIN { exit !(c >= T / 2) }' ||
    fail "two steps are $closest ms apart, closer than half the interval of $interval ms"
awk -v b="$before" -v a="$after" -v T="$interval" 'BEGIN {
    d = a - b; if (d < 0) d = -d; if (d > T / 2) d = T - d; exit !(d <= T / 5) }' ||
    fail "after the stalls the steps are off their grid: offset $after ms, before $before ms"
echo "e2e_stall: PASS"
