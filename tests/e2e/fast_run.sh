# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# Starts an endless run in the shown window "$window" (see x_session.sh):
# "Endlos Rauf" by a click on its indicator, then a click on the speed bar to
# give it the focus and a key on it for the speed.
# start_endless_run A: 5 ms steps ("A" typed on the bar).
# start_endless_run End: the fastest stage of the bar, 40 ms.
# shellcheck disable=SC2154 # window is set by x_session.sh's wait_for_window
start_endless_run() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    # The client area is 320 x 331 below the menu bar; in the group
    # "Durchläufe" (x 64..233, y 48..129) "Endlos Rauf" is the third item,
    # 24 pixels below "Rauf ". The speed bar spans x 64..233, y 144..160.
    local menu_bar
    find_menu_bar
    xdotool mousemove --window "$window" $((64 + 16)) $((menu_bar + 48 + 46)) click 1
    xdotool mousemove --window "$window" $((64 + 130)) $((menu_bar + 144 + 8)) click 1
    case $1 in
    A) xdotool type --delay 0 A ;;
    *) xdotool key --clearmodifiers "$1" ;;
    esac
}

start_fast_run() { start_endless_run A; }
