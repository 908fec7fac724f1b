#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# Runs a command on a fresh X display: Xvfb on a free display number with the
# openbox window manager, as the end-to-end tests use. For the benchmarks:
#   bench/with_xvfb.sh build/bench/bench_timing --xcb
set -euo pipefail
(($#)) || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (bash scripts/test installs it)" >&2; exit 77; }
done

work=$(mktemp -d)
xvfb_pid='' openbox_pid=''
cleanup() {
    [[ -z $openbox_pid ]] || { kill "$openbox_pid" 2>/dev/null; wait "$openbox_pid" 2>/dev/null; } || true
    [[ -z $xvfb_pid ]] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { echo "$0: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY
mkdir "$work/config"
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 1
"$@"
