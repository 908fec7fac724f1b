#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# A power cut while recording, in the virtual PC: a disk of its own (ext4 in
# an image file made here), on which the input window records at 5 ms, with
# its state folder there, and saves a file; then QEMU is ended with SIGKILL
# from outside at a random moment of the recording, so whatever the guest had
# not synced is gone, as after a power cut. A second boot from the same image
# checks what is left: the saved file whole, and the recording's journal left
# for the next start, every row sound, the saved rows its first ones, with at
# most the last second before the cut missing.
# The disk is mounted with a long commit interval and the guest's periodic
# writeback is off (power_cut_driver), so only what the tool synced survives.
# Usage: vm_power_cut.sh BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: vm_power_cut.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
driver=$build/tests/vm/power_cut_driver
fail() { echo "vm_power_cut: FAIL: $*"; exit 1; }
[[ -x $driver ]] || fail "no driver at $driver"
command -v mkfs.ext4 >/dev/null || fail "mkfs.ext4 is missing (package e2fsprogs)"

work=$build/vm/power_cut
rm -rf "$work"
mkdir -p "$work"
image=$work/disk.img
truncate -s 64M "$image"
mkfs.ext4 -F -q -E lazy_itable_init=0,lazy_journal_init=0 "$image" || fail "mkfs.ext4 failed"
export VELKAN_VM_DISK=$image VELKAN_VM_DISK_OPTIONS=commit=300

# The first boot records until it is cut.
export VELKAN_VM_PIDFILE=$work/qemu.pid
console=$build/vm/power_cut_record/console.log
rm -rf "$(dirname "$console")" # no console of an earlier run
bash "$here/vm_run.sh" "$build" power_cut_record env QT_QPA_PLATFORM=offscreen "$driver" record \
    >"$work/record.log" 2>&1 &
runner=$!
ready() { grep -q '^VELKAN-CUT-READY$' "$console" 2>/dev/null; }
deadline=$((SECONDS + ${VELKAN_VM_TIMEOUT:-600}))
until ready; do
    if ! kill -0 "$runner" 2>/dev/null || ((SECONDS >= deadline)); then
        kill "$runner" 2>/dev/null
        cat "$work/record.log"
        fail "the recording did not get ready"
    fi
    sleep 0.1
done
# A random moment of the next three seconds of the recording.
delay=$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", rand() * 3 }')
sleep "$delay"
qemu=$(cat "$VELKAN_VM_PIDFILE")
kill -KILL "$qemu" || fail "cannot end QEMU ($qemu)"
# The last progress the guest reported: the cut came after it.
last=$(grep '^VELKAN-CUT rows ' "$console" | tail -n 1)
wait "$runner"
cat "$work/record.log"
grep -q '^VELKAN-VM-STATUS' "$console" && fail "the recording ended before the cut"
read -r _ _ saved_bytes saved_sha < <(grep '^VELKAN-CUT saved ' "$console" | tail -n 1)
[[ -n ${saved_sha:-} ]] || fail "the recording reported no saved file"
[[ -n $last ]] || fail "the recording reported no progress"
echo "vm_power_cut: cut ${delay}s after ready; last seen: $last"

# The second boot checks the disk.
unset VELKAN_VM_PIDFILE
bash "$here/vm_run.sh" "$build" power_cut_check env QT_QPA_PLATFORM=offscreen "$driver" check \
    "$saved_bytes" "$saved_sha" "${last##* }" || fail "the check after the cut failed"
echo "vm_power_cut: PASS"
