#!/usr/bin/env bash
# End-to-end: a signal ends the tool like closing its window. On a real X server
# with a window manager, the run "Rauf " is started with a mouse click, and
# while it steps the program gets SIGTERM, SIGINT or SIGHUP: it must exit with
# status 0 and leave the port at 0. Under nohup (SIGHUP ignored at start) a
# SIGHUP must change nothing, and SIGTERM then ends it the same way.
# Usage: e2e_signals.sh BUILD_DIR (the program is BUILD_DIR/src/velkan).
set -euo pipefail

build=$(cd "${1:?usage: e2e_signals.sh BUILD_DIR}" && pwd)
program=$build/src/velkan

missing=()
for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "e2e_signals: skipped, missing ${missing[*]} (bash scripts/test installs them)"
    exit 77
fi
[[ -x $program ]] || { echo "e2e_signals: FAIL: no program at $program"; exit 1; }

work=$(mktemp -d)
trace=$work/trace
xvfb_pid='' openbox_pid='' velkan_pid=''
current_case=''

stop() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    stop "$velkan_pid"
    stop "$openbox_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e_signals: FAIL${current_case:+ ($current_case)}: $1"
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

# The values written, one a line.
writes() { awk '$2 == "PortOut" { print $4 }' "$trace" 2>/dev/null; }
written() { writes | grep -qx "$1"; }

# X server on a free display, and a window manager, as a user has them.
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

mkdir "$work/config"
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
wm_running() {
    alive "$openbox_pid" || { cat "$work/openbox.log"; fail "openbox did not start"; }
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
wait_until 20 "openbox to manage the display" wm_running
mkdir -m 700 "$work/runtime"

# Starts the program with the given signal settings, waits for its window and
# starts "Rauf " with a click; returns once the run has stepped to 3.
start_run() {
    rm -f "$trace"
    # The test runner may have left signals ignored; set what the case needs.
    XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb env "$@" \
        "$program" --port=sim --trace >"$trace" 2>"$work/stderr" &
    velkan_pid=$!

    local window=''
    window_mapped() {
        alive "$velkan_pid" || fail "the program ended before its window appeared"
        window=$(xdotool search --onlyvisible --name '^Velkan Ausgebn$' 2>/dev/null | head -n 1)
        [[ -n $window ]]
    }
    wait_until 30 "the window \"Velkan Ausgebn\"" window_mapped
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

    # The client area is 320 x 331 below the menu bar; the group "Durchläufe"
    # spans x 64..233, y 48..129 of it, and "Rauf " is its topmost item.
    local height menu_bar
    height=$(xwininfo -id "$window" | awk '/^  Height:/ { print $2 }')
    menu_bar=$((height - 331))
    ((menu_bar >= 0 && menu_bar < 60)) || fail "window height $height: no menu bar above 331 pixels"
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
    ended() { ! alive "$velkan_pid"; }
    wait_until 10 "the program to end after SIG$signal" ended
    local status=0
    wait "$velkan_pid" || status=$?
    velkan_pid=''
    ((status == 0)) || fail "the program ended with status $status after SIG$signal"
    local last
    last=$(writes | tail -n 1)
    [[ $last == 0 ]] || fail "the last write after SIG$signal is $last, not 0"
    (($(writes | tail -n 2 | head -n 1) >= 3)) || fail "the run's last value is missing before the 0"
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
        current_case="SIG$signal while the run steps"
        start_run --default-signal=HUP,INT,TERM
        end_with "$signal"
    else
        current_case="SIG$signal ignored at start, as under nohup"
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
    echo "e2e_signals: ok: $current_case ($(writes | wc -l) writes, the last 0)"
done
current_case=''
echo "e2e_signals: PASS (${#cases[@]} cases)"
