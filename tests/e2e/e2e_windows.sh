#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# End-to-end: the two windows as a user meets them under openbox.
# - On a 1024x768 screen, at the first start (an empty configuration), the
#   output window's frame stands at 389, 162 and the input window's at
#   471, 165 with the outer size 307 x 310; the output window
#   offers no minimise or maximise and keeps its taskbar entry.
# - Switching to "Einlesen" and back gives the focus back to the value field:
#   a digit typed then goes on the port, and nothing is written on the way.
# - The input window's empty boxes are wide enough for their captions.
# - The input window opens again at the frame the user gave it, after a
#   restart, and wholly on a smaller screen, moved and shrunk.
# - On 640x480, and at scale factor 2 on 1024x768, both windows lie wholly on
#   the screen at the first start.
# - Under a dark desktop theme the output window's texts stay black on silver.
# Usage: e2e_windows.sh BUILD_DIR (screenshots go to BUILD_DIR/velkan-e2e-*.png).
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

build=$(cd "${1:?usage: e2e_windows.sh BUILD_DIR}" && pwd)
session_prepare e2e_windows "$build/src/velkan" xwininfo import convert
fail_details() { import -window root "$build/velkan-e2e-windows-fail.png" 2>/dev/null || true; }

# frame_of WINDOW: "X Y WIDTH HEIGHT" of the window with the frame the window
# manager drew around it (_NET_FRAME_EXTENTS: left, right, top, bottom).
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /^  Width:/ { w = $2 } /^  Height:/ { h = $2 }
        END { print x, y, w, h }')
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -E 's/.*= //; s/,//g')
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

frame_known() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }

# on_screen WHAT WINDOW WIDTH HEIGHT: the frame must lie wholly on the screen.
on_screen() {
    local x y w h
    read -r x y w h < <(frame_of "$2")
    ((x >= 0 && y >= 0 && x + w <= $3 && y + h <= $4)) ||
        fail "$1: the frame ${w}x$h at $x, $y is not wholly on the ${3}x$4 screen"
    echo "e2e_windows: ok: $1 (frame ${w}x$h at $x, $y)"
}

# The frame settles once the window manager has placed it and the program has
# fitted it: two readings alike.
frame_settled() {
    frame_known "$1" || return 1
    local first
    first=$(frame_of "$1")
    sleep 0.3
    [[ $(frame_of "$1") == "$first" ]]
}

find_window() {
    running
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n $found ]]
}

# menu_bar_height: the output window's height above its 331 client pixels.
menu_bar_height() { echo $(($(xwininfo -id "$window" | awk '/^  Height:/ { print $2 }') - 331)); }

# choose X ITEMS...: opens the menu at X in the menu bar of $window and walks
# its items with the keys given.
choose() {
    local x=$1
    shift
    xdotool mousemove --window "$window" "$x" 8 click 1
    sleep 0.3
    xdotool key --clearmodifiers "$@"
}

to_input() {
    choose 20 Down Return
    wait_until 10 'the window "Velkan Einlesen"' find_window 'Velkan Einlesen'
    input=$found
    wait_until 10 "the input window's frame" frame_settled "$input"
}

to_output() {
    local output=$window
    window=$input
    choose 20 Down Down Return
    window=$output
    wait_until 10 'the output window back' window_active
}

# stop_session [keep]: ends the program and the X session; the next session's
# program starts as at the first start, with no frame kept, unless "keep".
stop_session() {
    stop_process "$velkan_pid"
    stop_process "$openbox_pid"
    stop_process "$xvfb_pid"
    velkan_pid='' openbox_pid='' xvfb_pid=''
    rm -rf "$work/config"
    [[ ${1:-} == keep ]] || rm -rf "$work/settings"
    sleep 0.5 # the display number free again before the next session
}

writes() { awk '$2 == "PortOut" { print $4 }' "$trace" 2>/dev/null | tr '\n' ' '; }

# --- 1024x768: positions, sizes, the window manager's hints, focus, boxes
fail_case='1024x768'
screen_size=1024x768x24
start_x_session
start_program
wait_for_window
activate_window
wait_until 10 "the output window's frame" frame_settled "$window"
read -r x y w h < <(frame_of "$window")
((x == 389 && y == 162)) || fail "the output window's frame is at $x, $y, not 389, 162"
echo "e2e_windows: ok: output window's frame at 389, 162 (${w}x$h)"

# The Motif hints ask for a title, a border and a window menu, and for moving
# and closing only: no minimise or maximise button or function (flags 3: both
# fields set; functions 0x26 or less: resize, move, close; decorations without
# 0x20 minimise and 0x40 maximise).
read -r flags functions decorations _ < <(xprop -id "$window" _MOTIF_WM_HINTS | sed -E 's/.*= //; s/,//g')
((flags & 3)) || fail "no Motif hints for functions and decorations: flags $flags"
((!(functions & 0x19))) || fail "the Motif functions $functions allow minimise or maximise"
((!(decorations & 0x61))) || fail "the Motif decorations $decorations show minimise or maximise"
# What openbox made of them: its actions (openbox keeps minimise in its window
# menu, whatever the hints say, but shows no button for it).
allowed=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
[[ $allowed == *_NET_WM_ACTION_CLOSE* ]] || fail "the output window cannot be closed: $allowed"
for action in MAXIMIZE_HORZ MAXIMIZE_VERT; do
    [[ $allowed != *"_NET_WM_ACTION_$action"* ]] || fail "the output window allows $action: $allowed"
done
state=$(xprop -id "$window" _NET_WM_STATE)
[[ $state != *SKIP_TASKBAR* ]] || fail "the output window has no taskbar entry: $state"
type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE)
[[ $type == *_NET_WM_WINDOW_TYPE_NORMAL* ]] || fail "the output window is not a normal window: $type"
echo "e2e_windows: ok: output window: close only, taskbar entry kept"
import -window root -crop 340x30+385+158 "$build/velkan-e2e-windows-caption.png"
save_screenshot 20 "$build/velkan-e2e-windows-output.png"

# The focus is in the field from the start: "7" goes out.
xdotool type --delay 100 7
wait_until 10 'the typed 7 to go out' eval '[[ $(writes) == *" 7 "* ]]'
before=$(writes)

to_input
read -r x y w h < <(frame_of "$input")
((x == 471 && y == 165)) || fail "the input window's frame is at $x, $y, not 471, 165"
((w == 307 && h == 310)) || fail "the input window's outer size is ${w}x$h, not 307x310"
echo "e2e_windows: ok: input window's frame 307x310 at 471, 165"

# INFO, the second menu: its three empty boxes.
output=$window
window=$input
for item in 1 2 3; do
    keys=()
    for ((i = 0; i < item; ++i)); do keys+=(Down); done
    choose 70 "${keys[@]}" Return
    for caption in Programminfos Programmhife Copyright; do
        if find_window "$caption"; then break; fi
    done
    wait_until 10 "an information box" eval 'find_window Programminfos || find_window Programmhife || find_window Copyright'
    box=$found
    name=$(xdotool getwindowname "$box")
    wait_until 10 "the box's frame" frame_settled "$box"
    read -r _ _ w _ < <(frame_of "$box")
    ((w >= 200)) || fail "the box \"$name\" is ${w} pixels wide, too narrow for its caption"
    import -window "$box" -frame "$build/velkan-e2e-windows-box$item.png"
    echo "e2e_windows: ok: box \"$name\" ${w} pixels wide"
    xdotool key --clearmodifiers Return
    wait_until 10 "the box to close" eval '! xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1'
done
window=$output

to_output
[[ $(writes) == "$before" ]] || fail "switching wrote: $(writes), before it: $before"
xdotool type --delay 100 5
wait_until 10 'the typed 5 to go on into the field' eval '[[ $(writes) == *" 75 "* ]]'
echo "e2e_windows: ok: focus back in the value field after switching"
stop_session

# --- the frame the user gave the input window, kept across a restart and
# brought onto a smaller screen
fail_case='kept frame'
screen_size=1024x768x24
start_x_session
start_program
wait_for_window
activate_window
to_input
xdotool windowsize "$input" 700 560 windowmove "$input" 300 150
wait_until 10 "the input window at its new size" eval '[[ $(frame_of "$input") != "471 165 307 310" ]]'
wait_until 10 "the input window's frame" frame_settled "$input"
given=$(frame_of "$input")
read -r x y w h <<<"$given"
((w > 307 && h > 310)) || fail "the input window did not grow: frame ${w}x$h at $x, $y"
xdotool windowactivate --sync "$input" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wait_for_exit "after Alt+F4 in the input window"
start_program
wait_for_window
activate_window
to_input
again=$(frame_of "$input")
[[ $again == "$given" ]] || fail "after a restart the input window's frame is $again, not $given as the user left it"
window=$input
save_screenshot 20 "$build/velkan-e2e-windows-kept.png"
echo "e2e_windows: ok: the input window's frame ${w}x$h at $x, $y kept across a restart"
stop_session keep

fail_case='kept frame on 640x480'
screen_size=640x480x24
start_x_session
start_program
wait_for_window
activate_window
to_input
on_screen "$fail_case: input window" "$input" 640 480
window=$input
save_screenshot 20 "$build/velkan-e2e-windows-kept-640x480.png"
stop_session

# --- small screens: 640x480 at 1x, 1024x768 at 2x
for setting in '640x480x24 1 640 480' '1024x768x24 2 512 384'; do
    read -r screen_size factor width height <<<"$setting"
    fail_case="$screen_size at ${factor}x"
    start_x_session
    start_program QT_SCALE_FACTOR="$factor"
    wait_for_window
    activate_window
    wait_until 10 "the output window's frame" frame_settled "$window"
    # xwininfo reads device pixels.
    on_screen "$fail_case: output window" "$window" $((width * factor)) $((height * factor))
    if ((factor == 1)); then
        # Moved just enough: against the right and the bottom edge.
        read -r x y w h < <(frame_of "$window")
        ((x + w == width && y + h == height)) ||
            fail "the output window's frame ${w}x$h at $x, $y is not moved just enough onto the screen"
    fi
    save_screenshot 20 "$build/velkan-e2e-windows-${screen_size%x24}-${factor}x.png"
    to_input
    on_screen "$fail_case: input window" "$input" $((width * factor)) $((height * factor))
    if ((factor == 1)); then
        # Only moved left: its height fits below 165. On a busy machine the
        # fit can come a moment after the frame first stood still.
        moved_just_enough() {
            read -r x y w h < <(frame_of "$input")
            ((x + w == width && y == 165))
        }
        for ((tries = 0; tries < 50; ++tries)); do moved_just_enough && break; sleep 0.1; done
        moved_just_enough ||
            fail "the input window's frame ${w}x$h at $x, $y is not moved just enough onto the screen"
    fi
    stop_session
done

# --- a dark desktop theme: the output window's "Portstatus" stays black on silver
fail_case='dark theme'
screen_size=1024x768x24
if [[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so ]] ||
    compgen -G '/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so' >/dev/null; then
    start_x_session
    start_program QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
    wait_for_window
    activate_window
    save_screenshot 20 "$build/velkan-e2e-windows-dark.png"
    menu=$(menu_bar_height)
    # Label5 "Portstatus" at 125, 272 in the client area, 84 x 20.
    import -window "$window" "$work/inside.png" # without the frame
    darkest=$(convert "$work/inside.png" -crop "84x20+125+$((272 + menu))" \
        -colorspace Gray -format '%[fx:minima]' info:)
    awk -v d="$darkest" 'BEGIN { exit !(d < 0.25) }' ||
        fail "\"Portstatus\" has no dark text on the silver (darkest grey $darkest)"
    echo "e2e_windows: ok: dark theme: \"Portstatus\" black on silver (darkest grey $darkest)"
    stop_session
else
    echo "e2e_windows: dark theme skipped: Qt's gtk3 platform theme is not installed"
fi
fail_case=''
echo "e2e_windows: PASS"
