#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# End-to-end: a run seen as a timing diagram. On a real X server with a window
# manager and the simulated loopback plug, "Rauf " is started and sped up to
# 40 ms, "Einlesen" records two seconds at 5 ms, and the tab "Diagramm" shows
# the recording with the mouse over it. Data pins 2 to 6 are wired to status
# pins 15, 13, 12, 10, 11, so the lane of pin 15 (bit 0) changes every 40 ms,
# pin 13 every 80 ms: the screenshot must show the lanes' traces with those
# edges, and "Alles" must bring the whole recording back after zooming in.
# Usage: e2e_diagram.sh BUILD_DIR (the screenshot is saved as
# BUILD_DIR/velkan-e2e-diagram.png).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_diagram.sh BUILD_DIR}" && pwd)
screenshot=$build/velkan-e2e-diagram.png
session_prepare e2e_diagram "$build/src/velkan" xwininfo import compare convert
VELKAN_E2E_PORT=loopback
fail_details() { import -window root "$build/velkan-e2e-diagram-fail.png" 2>/dev/null || true; }

start_x_session
start_output_window XDG_DATA_HOME="$work/data"

# "Rauf ", then the speed bar's End: 40 ms.
start_fast_run_up 3

# Velkan > Einlesen.
open_input_window
xdotool windowsize --sync "$window" 640 560
sleep 0.5

# A&btastung: from 100 ms four entries up to 5 ms; Dia&gramm; &Aufzeichnen,
# two seconds, An&halten.
choose_sampling 4
xdotool key --clearmodifiers alt+g
xdotool key --clearmodifiers alt+a
sleep 2
xdotool key --clearmodifiers alt+h

# "Rauf " ends after 254 steps, about 10 s, with its information box, which
# takes the keyboard: wait for it and close it with Return.
close_run_box 40
activate_window "the input window to be active"

# The window's part of the screen (an image of the window alone can miss
# what it has drawn since it was resized), and the diagram's traces (dark
# blue, #0000A0) in it.
geometry=$(xwininfo -id "$window")
width=$(awk '/^  Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/^  Height:/ { print $2 }' <<<"$geometry")
left=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$geometry")
top=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$geometry")
shot() { running; import -window root -crop "${width}x${height}+${left}+${top}" +repage "$1"; }
# shot_when_painted FILE: once two images in a row are the same.
shot_when_painted() {
    shot "$work/a.png"
    painted() { shot "$work/b.png"; [[ $(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true) =~ ^0( |$) ]] || { mv "$work/b.png" "$work/a.png"; return 1; }; }
    wait_until 20 "the window to finish painting" painted
    cp "$work/a.png" "$1"
}
trace_columns() {
    # Per lane row band: the columns where the trace colour stands; printed as
    # "ROW COUNT" for every image row holding it.
    convert "$1" -fill white +opaque '#0000A0' -fill black -opaque '#0000A0' txt:- |
        awk -F'[,: ]+' '/#000000/ { count[$2]++ } END { for (y in count) print y, count[y] }' | sort -n
}
# The mouse over the middle of the diagram: the cursor line and its labels.
xdotool mousemove --window "$window" $((width / 2 + 60)) 300
shot_when_painted "$screenshot"
echo "e2e_diagram: screenshot $screenshot"
rows=$(trace_columns "$screenshot")
[[ -n $rows ]] || fail "no trace in the diagram"
# Pin 15 changes every 40 ms: over 2 s about 50 edges, each a vertical stroke
# whose pixels stand in the rows between its high and its low level. The rows
# with the most trace pixels are the high and low levels of the lanes.
lanes_drawn=$(awk '$2 >= 100' <<<"$rows" | wc -l)
((lanes_drawn >= 6)) || fail "only $lanes_drawn rows with long traces: $(paste -sd ' ' <<<"$rows")"
edge_rows=$(awk '$2 >= 20 && $2 < 100' <<<"$rows" | wc -l)
((edge_rows >= 5)) || fail "no rows crossed by many edges: $(paste -sd ' ' <<<"$rows")"

# Zoomed in with + (around the mouse), then "Alles": the same picture as before.
xdotool key --clearmodifiers plus plus plus plus plus plus
# On a loaded machine the keys may not have been handled at the first shot.
zoomed() {
    shot "$work/zoomed.png"
    [[ ! $(compare -metric AE "$screenshot" "$work/zoomed.png" null: 2>&1 || true) =~ ^0( |$) ]]
}
wait_until 20 "+ to change the diagram" zoomed
shot_when_painted "$work/zoomed.png"
xdotool key --clearmodifiers alt+e
xdotool mousemove --window "$window" $((width / 2 + 60)) 300
shot_when_painted "$work/all.png"
# The lanes only: the button "Alles" has the focus now.
lanes() { convert "$1" -crop "${width}x280+0+$((height - 330))" +repage "$2"; }
lanes "$screenshot" "$work/lanes-before.png"
lanes "$work/all.png" "$work/lanes-all.png"
same=$(compare -metric AE "$work/lanes-before.png" "$work/lanes-all.png" null: 2>&1) || true
[[ $same =~ ^0( |$) ]] || fail "\"Alles\" did not bring back the whole recording ($same pixels differ)"

# Alt+F4 asks about the unsaved recording; "Nein" gives it up.
close_giving_up_recording
echo "e2e_diagram: PASS"
