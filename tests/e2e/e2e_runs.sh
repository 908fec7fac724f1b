#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end run of "Rauf " on a real X server with a window manager, driven by
# the mouse and the keyboard as a user does: a click on the item's indicator
# starts it, a click on the speed bar and the End key make it step every 40 ms,
# a click on "Durchlauf Abbrechen" ends it with 0 on the port, and Alt+F4
# during a second run closes the window with 0 as the last port call and
# status 0.
# Usage: e2e_runs.sh BUILD_DIR (the program is BUILD_DIR/src/velkan; a
# screenshot taken during the run is saved as BUILD_DIR/velkan-e2e-run.png).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_runs.sh BUILD_DIR}" && pwd)
screenshot=$build/velkan-e2e-run.png
session_prepare e2e_runs "$build/src/velkan" xwininfo import compare

# The writes as "TIME VALUE" lines, and how many there are.
writes() { awk '$2 == "PortOut" { print $1, $4 }' "$trace" 2>/dev/null; }
write_count() { writes | wc -l; }
# more_writes N: true once there are more than N writes.
more_writes() {
    running
    (($(write_count) > $1))
}

start_x_session
start_program
wait_for_window
wait_until 10 "the first write" more_writes 0
[[ $(writes | awk '{ print $2 }') == 0 ]] || fail "the start wrote something other than 0"

activate_window

# The window is the 331 pixels high client area below the menu bar; every
# click is placed relative to the window (x_session.sh's click).
find_menu_bar

# "Rauf " is the topmost item of "Durchläufe" (x 64..233, y 48..129), its round
# indicator at the item's left. Clicks walk down the indicator column from the
# group's top edge: the caption and frame take none, so the first click that
# puts 1 out is on "Rauf ", and from then on the group is disabled.
indicator_x=$((64 + 8 + 6))
found_y=''
for ((y = 48 + 2; y <= 48 + 40; y += 3)); do
    before=$(write_count)
    click "$indicator_x" "$y"
    for ((tries = 0; tries < 20; tries++)); do
        more_writes "$before" && break
        sleep 0.05
    done
    if more_writes "$before"; then
        found_y=$y
        break
    fi
done
[[ -n $found_y ]] || fail "no click on the indicator column of \"Durchläufe\" started a run"
first=$(writes | sed -n "$((before + 1))p" | awk '{ print $2 }')
[[ $first == 1 ]] || fail "the click at y $found_y put out $first, not 1"
echo "e2e_runs: \"Rauf \" started by a click at $indicator_x, $found_y of the client area"
wait_until 10 "the run to step to 2" more_writes $((before + 1))
[[ $(writes | sed -n "$((before + 2))p" | awk '{ print $2 }') == 2 ]] || fail "the run's second value is not 2"

# A screenshot of the run's controls, taken as they are: the field changes
# every 600 ms.
take_screenshot "$screenshot"

# The speed bar (x 64..233, y 144..160) takes the focus by a click; a click in
# its track right of the thumb moves it one position faster, End then to the
# fastest, 40 ms.
click $((64 + 130)) $((144 + 8))
xdotool key --clearmodifiers End
after_end=$(write_count)
steps=25
register_steps "while the run steps every 40 ms"
wait_until 20 "$steps steps after the End key" more_writes $((after_end + steps - 1))

# The gaps between consecutive writes after the key: every step counts up by
# one, and their median says that the run went faster. The steps' timing is
# measured by bench_timing; here the median need only lie below the 370 ms
# the click gave, with room for a machine so loaded that ticks come late. A
# step already scheduled at the slower period when the key arrived is one gap
# among them, which the median passes over.
fast=$(writes | tail -n +"$((after_end + 1))" | head -n "$steps")
not_counting=$(awk 'NR > 1 && $2 != previous + 1 { print previous " then " $2; exit } { previous = $2 }' <<<"$fast")
[[ -z $not_counting ]] || fail "the steps after End do not count up by one: $not_counting"
median=$(awk 'NR > 1 { printf "%.3f\n", ($1 - previous) * 1000 } { previous = $1 }' <<<"$fast" |
    sort -n | awk '{ gap[NR] = $1 } END { print gap[int((NR + 1) / 2)] }')
echo "e2e_runs: median step after End ${median} ms over $((steps - 1)) gaps"
awk -v m="$median" 'BEGIN { exit !(m >= 10 && m <= 300) }' ||
    fail "the steps after End are a median $median ms apart, not faster than before"
last_step=$(tail -n 1 <<<"$fast" | awk '{ print $2 }')
((last_step < 255)) || fail "the run reached 255 before it could be cancelled"

# "Durchlauf Abbrechen" (x 72..241, y 176..193) ends the run with 0 on the port.
before=$(write_count)
click $((72 + 84)) $((176 + 8))
cancelled() {
    running
    writes | tail -n +"$((before + 1))" | awk '{ print $2 }' | grep -qx 0
}
wait_until 10 "\"Durchlauf Abbrechen\" to put 0 out" cancelled
# No step follows the 0: the run has stopped.
sleep 0.5
last_line=$(operations | tail -n 2 | paste -sd ' ')
[[ $last_line == "PortOut 888 0 PortIn 888 0" ]] ||
    fail "the run did not end with PortOut 888 0 and its read-back: $last_line"
cancel_values=$(writes | tail -n +"$((before + 1))" | awk '{ print $2 }' | paste -sd ' ')
[[ $cancel_values =~ ^([0-9]+\ )*0$ ]] || fail "writes after the click on \"Durchlauf Abbrechen\": $cancel_values"
check_register "after \"Durchlauf Abbrechen\""
echo "e2e_runs: cancelled at $(writes | tail -n 2 | head -n 1 | awk '{ print $2 }')"

# Closing as a user does, during a run: "Rauf " again at 40 ms steps, then
# Alt+F4 through the window manager. The run stops before the closing 0: the 0
# is the last port call, with no step and no read-back after it, and before it
# come only whole steps (a write and its read-back) still under way.
before=$(write_count)
click "$indicator_x" "$found_y"
wait_until 10 "\"Rauf \" to start again" more_writes "$before"
click $((64 + 130)) $((144 + 8))
xdotool key --clearmodifiers End
restarted=$(write_count)
wait_until 20 "steps of the second run" more_writes $((restarted + 5))
activate_window "the window to be active again"
before=$(wc -l <"$trace")
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4 during a run"
closing=$(operations | tail -n +"$((before + 1))")
[[ $(tail -n 1 <<<"$closing") == "PortOut 888 0" ]] ||
    fail "closing during the run did not end with one write of 0: $closing"
partial=$(head -n -1 <<<"$closing" | paste -d ' ' - - |
    awk '$1 != "PortOut" || $4 != "PortIn" || $3 != $6' | wc -l)
((partial == 0)) || fail "closing during the run left a half step or wrote after the 0: $closing"
echo "e2e_runs: closed during the run with $(($(wc -l <<<"$closing") - 1)) port calls of steps before the 0"
check_register "after Alt+F4 during a run"
check_trace_form

echo "e2e_runs: PASS ($(wc -l <"$trace") port calls traced)"
