#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# Runs a command on a fresh X display: Xvfb on a free display number with the
# openbox window manager, set up as the end-to-end tests set it up. For the
# benchmarks:
#   bench/with_xvfb.sh build/bench/bench_timing --xcb
set -euo pipefail
(($#)) || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }
# shellcheck source=../tests/e2e/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x_session.sh"
session_prepare with_xvfb "$(command -v "$1" || echo "$1")"
start_x_session
"$@"
