#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# The end-to-end tests (Xvfb, openbox, xdotool from the host's root) inside
# the virtual PC, with --port=auto on the kernel's driver: each must find the
# program on /dev/parport0 and the data register, read through /dev/port,
# holding what the program wrote, 0 after every ending.
# Usage: vm_e2e.sh BUILD_DIR [SCRIPT...] (all three by default)
set -uo pipefail

build=$(cd "${1:?usage: vm_e2e.sh BUILD_DIR}" && pwd)
e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")/../e2e" && pwd)
[[ -c /dev/parport0 ]] || { echo "vm_e2e: FAIL: no /dev/parport0"; exit 1; }
failed=()
shift
(($#)) || set -- e2e_output e2e_runs e2e_signals
for script in "$@"; do
    VELKAN_E2E_PORT=auto VELKAN_E2E_DEVICE=/dev/parport0 bash "$e2e/$script.sh" "$build"
    status=$?
    # A skip (77) is a failure here: the tools come from the host's root.
    ((status == 0)) || failed+=("$script (status $status)")
done
if ((${#failed[@]})); then
    echo "vm_e2e: FAIL: ${failed[*]}"
    exit 1
fi
echo "vm_e2e: PASS"
