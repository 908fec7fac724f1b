#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# Runs bench_driver in the virtual PC on the kernel's parallel port driver and
# prints its figures. Options go to bench_driver, e.g. --steps=1000.
# Usage: bench/vm_bench.sh BUILD_DIR [OPTION...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:?usage: vm_bench.sh BUILD_DIR [OPTION...]}" && pwd)
shift
[[ -x $build/bench/bench_driver ]] ||
    { echo "no $build/bench/bench_driver: cmake --build $build --target bench_driver" >&2; exit 1; }
exec bash "$here/../tests/vm/vm_run.sh" "$build" bench "$build/bench/bench_driver" "$@"
