#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# The failures a user meets on a real port, run as root inside the virtual PC
# (vm_run.sh) with the program on the offscreen platform: the printer driver
# lp holding the port, a user outside the device's group, a second instance
# while the first holds the port, and --port=auto choosing the device or
# falling back with the reason. Each must give the tool's own line and exit
# status, and leave the port free for the next start. A crash on the device
# (the test probe crashing on its own, the program sent a crash's signal)
# must leave 0 on the data register and end by its signal.
# Usage: vm_failures.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: vm_failures.sh BUILD_DIR}" && pwd)
program=$build/src/velkan
probe=$build/tests/port/crash_probe
device=/dev/parport0
work=$(mktemp -d)
# Other users reach their runtime folders below it.
chmod 711 "$work"
case_name=''
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rmmod lp 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "vm_failures: FAIL${case_name:+ ($case_name)}: $1"
    local file
    for file in "$work"/*.err; do
        [[ -f $file ]] && { echo "--- $(basename "$file"):"; cat "$file"; }
    done
    exit 1
}

latch() { dd if=/dev/port bs=1 skip=$((0x378)) count=1 2>/dev/null | od -An -tu1 | tr -d ' '; }

busy="belegt von einem anderen Programm oder vom Druckertreiber lp (sudo modprobe -r lp gibt den Port frei)"
denied="Zugriff verweigert; den Benutzer in die Gruppe lp aufnehmen (sudo usermod -aG lp \$USER) und neu anmelden"

# as WHO COMMAND...: runs the command in place of the shell as WHO: '' for
# root, a user name for that user with its own groups, USER:GROUP for the user
# with only that extra group; so a background "as" is the program itself.
as() {
    local who=$1
    shift
    [[ -n $who ]] || XDG_RUNTIME_DIR=$work/runtime-root exec "$@"
    local user=${who%%:*} groups=(--init-groups)
    [[ $who != *:* ]] || groups=(--groups="${who#*:}")
    XDG_RUNTIME_DIR=$work/runtime-$user exec setpriv --reuid="$user" --regid=nogroup "${groups[@]}" "$@"
}

# refused NAME WHO SETTING LINE: the program with --port=SETTING ends at once
# with status 1 and LINE alone on standard error.
refused() {
    local name=$1 user=$2 setting=$3 line=$4 status=0
    (as "$user" timeout 60 "$program" --port="$setting" -platform offscreen) \
        >"$work/$name.out" 2>"$work/$name.err" || status=$?
    ((status == 1)) || fail "--port=$setting ended with status $status, not 1"
    [[ $(cat "$work/$name.err") == "$line" ]] ||
        fail "--port=$setting said \"$(cat "$work/$name.err")\", not \"$line\""
}

# start NAME WHO SETTING LINE: starts the program with --port=SETTING and
# waits until it has said LINE on standard error; its pid is in $started.
start() {
    local name=$1 user=$2 setting=$3 line=$4
    as "$user" "$program" --port="$setting" --trace -platform offscreen \
        >"$work/$name.out" 2>"$work/$name.err" &
    started=$!
    pids+=("$started")
    local deadline=$((SECONDS + 60))
    until grep -qxF "$line" "$work/$name.err" && grep -q 'PortIn 888 0' "$work/$name.out"; do
        kill -0 "$started" 2>/dev/null || fail "--port=$setting ended early"
        ((SECONDS < deadline)) || fail "--port=$setting did not say \"$line\" and start"
        sleep 0.1
    done
}

# handles_term PID: true once the process catches SIGTERM (its ending is set
# up a moment after its first port calls).
handles_term() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n $mask ]] && ((0x$mask & (1 << 14)))
}

# stop PID: SIGTERM, and the program must end with status 0.
stop() {
    local pid=$1 status=0 deadline=$((SECONDS + 60))
    until handles_term "$pid"; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before SIGTERM"
        ((SECONDS < deadline)) || fail "the program does not catch SIGTERM"
        sleep 0.1
    done
    kill -TERM "$pid"
    wait "$pid" || status=$?
    ((status == 0)) || fail "the program ended with status $status after SIGTERM"
}

# usable: a start on the device as root works, so nothing was left claimed.
usable() {
    start usable '' "$device" "velkan: Port: $device"
    stop "$started"
}

mkdir -m 700 "$work/runtime-root"
install -d -m 700 -o nobody "$work/runtime-nobody"
[[ -c $device ]] || fail "no $device: parport_pc and ppdev not loaded?"

case_name="auto chooses the free device"
start first '' auto "velkan: Port: $device"
[[ $(latch) == 0 ]] || fail "the register holds $(latch) after the start, not 0"
echo "vm_failures: ok: $case_name"

case_name="a second instance while the first holds the port"
refused second '' "$device" "velkan: $device: $busy"
start second-auto '' auto "velkan: Port: simuliert ($device: $busy)"
stop "$started"
stop "${pids[0]}"
usable
echo "vm_failures: ok: $case_name"

case_name="the printer driver lp holds the port"
modprobe lp || fail "modprobe lp failed"
refused lp '' "$device" "velkan: $device: $busy"
start lp-auto '' auto "velkan: Port: simuliert ($device: $busy)"
stop "$started"
rmmod lp || fail "rmmod lp failed"
usable
echo "vm_failures: ok: $case_name"

case_name="a user outside the device's group"
chgrp lp "$device"
chmod 0660 "$device"
refused denied nobody "$device" "velkan: $device: $denied"
start denied-auto nobody auto "velkan: Port: simuliert ($device: $denied)"
stop "$started"
usable
echo "vm_failures: ok: $case_name"

case_name="a user in the device's group"
start member nobody:lp "$device" "velkan: Port: $device"
stop "$started"
chmod 0600 "$device"
chgrp root "$device"
echo "vm_failures: ok: $case_name"

# ended_by SIGNAL STATUS: the status a shell gives a process ended by SIGNAL.
ended_by() { (($2 == 128 + $(kill -l "$1"))) || fail "ended with status $2, not by SIG$1"; }

for entry in segv:SEGV stack:SEGV fpe:FPE terminate:ABRT; do
    cause=${entry%%:*} signal=${entry#*:}
    case_name="the probe crashing on the device ($cause)"
    status=0
    (ulimit -c 0 && exec "$probe" "$cause" "$device") >"$work/probe.out" 2>"$work/probe.err" || status=$?
    ended_by "$signal" "$status"
    grep -q 'PortOut 888 165' "$work/probe.out" || fail "the probe did not put 165 on the port"
    [[ $(latch) == 0 ]] || fail "the register holds $(latch) after the crash, not 0"
    usable
    echo "vm_failures: ok: $case_name"
done

case_name="the program on the device sent SIGSEGV"
start crash '' "$device" "velkan: Port: $device"
# The register set behind the program's back, so that the crash's 0 shows.
printf '\xa5' | dd of=/dev/port bs=1 seek=$((0x378)) conv=notrunc 2>/dev/null
[[ $(latch) == 165 ]] || fail "the register holds $(latch), not the 165 written through /dev/port"
until handles_term "$started"; do sleep 0.1; done
kill -SEGV "$started"
status=0
wait "$started" || status=$?
ended_by SEGV "$status"
[[ $(latch) == 0 ]] || fail "the register holds $(latch) after SIGSEGV, not 0"
usable
echo "vm_failures: ok: $case_name"

case_name=''
echo "vm_failures: PASS"
