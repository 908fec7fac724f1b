# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# Starts the program's fastest endless run in the shown window "$window" (see
# x_session.sh): "Endlos Rauf" by a click on its indicator, then a click on the
# speed bar to give it the focus and "A" typed on it for 5 ms steps.
start_fast_run() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    # The client area is 320 x 331 below the menu bar; in the group
    # "Durchläufe" (x 64..233, y 48..129) "Endlos Rauf" is the third item,
    # 24 pixels below "Rauf ". The speed bar spans x 64..233, y 144..160.
    local height menu_bar
    height=$(xwininfo -id "$window" | awk '/^  Height:/ { print $2 }')
    menu_bar=$((height - 331))
    ((menu_bar >= 0 && menu_bar < 60)) || fail "window height $height: no menu bar above 331 pixels"
    xdotool mousemove --window "$window" $((64 + 16)) $((menu_bar + 48 + 46)) click 1
    xdotool mousemove --window "$window" $((64 + 130)) $((menu_bar + 144 + 8)) click 1
    xdotool type --delay 0 A
}
