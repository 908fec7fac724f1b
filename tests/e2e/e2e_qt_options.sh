#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# End-to-end: Qt's options for the X11 platform reach Qt. On a real X server
# with a window manager and DISPLAY unset, the program is started with
# -display, -name, -title and -geometry: its window must open on that display
# with that title, instance name and position. Started plainly, its window
# class must be the desktop entry's StartupWMClass, so that desktops match
# the window to its entry.
# Usage: e2e_qt_options.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_qt_options.sh BUILD_DIR}" && pwd)
entry=$(dirname "${BASH_SOURCE[0]}")/../../resources/velkan.desktop
session_prepare e2e_qt_options "$build/src/velkan" xwininfo
start_x_session
display=$DISPLAY

# start_with TITLE ARG...: starts the program without DISPLAY in its
# environment and waits for a window titled TITLE.
start_with() {
    local title=$1
    shift
    env -u DISPLAY XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/settings" QT_QPA_PLATFORM=xcb \
        "$program" --port=sim --trace "$@" >"$trace" 2>"$work/stderr" &
    velkan_pid=$!
    titled() {
        alive "$velkan_pid" || fail "the program ended before its window appeared"
        window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
        [[ -n $window ]]
    }
    wait_until 30 "a window \"$title\"" titled
}

# window_class: the window's WM_CLASS as "INSTANCE CLASS".
window_class() { xprop -id "$window" WM_CLASS | sed -E 's/.*= "([^"]*)", "([^"]*)"/\1 \2/'; }

fail_case='-display, -name, -title, -geometry'
start_with Probe -display "$display" -name probe -title Probe -geometry +40+50
[[ $(window_class) == "probe velkan" ]] || fail "WM_CLASS is '$(window_class)', not 'probe velkan'"
read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } END { print x, y }')
# The window manager adds its frame; without -geometry the window opens at 389, 162.
((x >= 40 && x < 120 && y >= 50 && y < 140)) || fail "the window is at $x, $y, not near 40, 50"
kill -s TERM "$velkan_pid"
wait_for_exit "after SIGTERM"
grep -q 'unbekannte Option' "$work/stderr" && fail "an option was refused"
echo "e2e_qt_options: ok: $fail_case (window at $x, $y)"

fail_case='no options: the class of the desktop entry'
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
start_with 'Velkan Ausgebn' -display "$display"
[[ $(window_class) == "velkan $wm_class" ]] ||
    fail "WM_CLASS is '$(window_class)', not 'velkan $wm_class'"
kill -s TERM "$velkan_pid"
wait_for_exit "after SIGTERM"
echo "e2e_qt_options: ok: $fail_case ($wm_class)"
fail_case=''
echo "e2e_qt_options: PASS"
