#!/usr/bin/env bash
# End-to-end run of the output window on a real X server with a window manager:
# keys typed into the value field reach the port, leaving the field limits the
# value to 255, and closing the window with Alt+F4 clears the port.
# Usage: e2e_output.sh BUILD_DIR (the program is BUILD_DIR/src/velkan; the
# screenshot is saved as BUILD_DIR/velkan-e2e.png).
set -euo pipefail

build=$(cd "${1:?usage: e2e_output.sh BUILD_DIR}" && pwd)
program=$build/src/velkan
screenshot=$build/velkan-e2e.png

missing=()
for tool in Xvfb openbox xdotool xprop import compare; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "e2e: skipped, missing ${missing[*]} (bash scripts/test installs them)"
    exit 77
fi
[[ -x $program ]] || { echo "e2e: FAIL: no program at $program"; exit 1; }

work=$(mktemp -d)
trace=$work/trace
xvfb_pid='' openbox_pid='' velkan_pid=''

stop() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    stop "$velkan_pid"
    stop "$openbox_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

# The trace as "PortOut 888 0" lines, without the times.
operations() { [[ -f $trace ]] && awk '{ print $2, $3, $4 }' "$trace"; }

fail() {
    echo "e2e: FAIL: $1"
    if ((${#expected[@]})); then
        echo "--- expected port calls, in order:"
        printf '%s\n' "${expected[@]}"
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

# Waits for the trace to hold all expected calls, then compares them.
check_trace() {
    local want=${#expected[@]}
    trace_complete() {
        (($(operations | wc -l) >= want)) && return 0
        alive "$velkan_pid" || fail "the program ended early"
        return 1
    }
    wait_until 10 "$1" trace_complete
    local got
    got=$(operations | head -n "$want")
    [[ $got == "$(printf '%s\n' "${expected[@]}")" ]] || fail "wrong port calls $1"
}

expected=()

# X server on a free display, and a window manager, which a user always has
# and which turns Alt+F4 into a close request.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display_known() {
    alive "$xvfb_pid" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    [[ $(wc -l <"$work/display") -ge 1 ]]
}
wait_until 20 "Xvfb to name its display" display_known
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY

# An empty configuration folder: openbox's own defaults, Alt+F4 included.
mkdir "$work/config"
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
wm_running() {
    alive "$openbox_pid" || { cat "$work/openbox.log"; fail "openbox did not start"; }
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_until 20 "openbox to manage the display" wm_running

mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb "$program" --port=sim --trace >"$trace" 2>"$work/stderr" &
velkan_pid=$!

window=
window_mapped() {
    alive "$velkan_pid" || fail "the program ended before its window appeared"
    window=$(xdotool search --onlyvisible --name '^Velkan Ausgebn$' 2>/dev/null | head -n 1)
    [[ -n $window ]]
}
wait_until 30 "the window \"Velkan Ausgebn\"" window_mapped

expected=("PortOut 888 0" "PortIn 888 0")
check_trace "at start"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
window_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; }
wait_until 10 "the window to be active" window_active

# The value field has the focus with its "0" selected: the first digit replaces it.
for step in "9:9:9" "99:99:9" "999:231:9"; do
    IFS=: read -r value byte key <<<"$step"
    xdotool key --clearmodifiers "$key"
    expected+=("PortOut 888 $value" "PortIn 888 $byte")
    check_trace "after typing 9 up to $value"
done

# Leaving the field puts the nearer limit in place of 999.
xdotool key --clearmodifiers Tab
expected+=("PortOut 888 255" "PortIn 888 255")
check_trace "after Tab left the field"

# A screenshot once the window has finished painting.
import -window "$window" -frame "$work/a.png"
painted() {
    import -window "$window" -frame "$work/b.png"
    local same
    same=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1) || true
    [[ $same =~ ^0( |$) ]] && return 0
    mv "$work/b.png" "$work/a.png"
    return 1
}
wait_until 10 "the window to finish painting" painted
cp "$work/a.png" "$screenshot"
echo "e2e: screenshot $screenshot"

# Closing as a user does: Alt+F4 through the window manager.
xdotool key --clearmodifiers alt+F4
ended() { ! alive "$velkan_pid"; }
wait_until 10 "the program to end after Alt+F4" ended
status=0
wait "$velkan_pid" || status=$?
velkan_pid=''
((status == 0)) || fail "the program ended with status $status"

expected+=("PortOut 888 0")
check_trace "after closing"
(($(operations | wc -l) == ${#expected[@]})) || fail "port calls after the expected ones"
last_out=$(operations | grep '^PortOut' | tail -n 1)
[[ $last_out == "PortOut 888 0" ]] || fail "the last write is \"$last_out\", not 0"
bad_line=$(grep -Evm1 '^[0-9]+\.[0-9]{6} Port(Out|In) 888 -?[0-9]+$' "$trace" || true)
[[ -z $bad_line ]] || fail "trace line of the wrong form: $bad_line"

echo "e2e: PASS ($(wc -l <"$trace") port calls traced)"
