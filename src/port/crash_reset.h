// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port at rest after a crash: the signals of a crash (a bad memory access,
// a bad instruction, an arithmetic fault, an abort, which std::terminate
// ends in, and the trap GLib's fatal errors end in) put 0 on the data register from their handler, through the
// installed backend's descriptor, and then take their default action, so the
// process still ends by that signal with its core dump.
#pragma once

#include <array>
#include <csignal>

namespace port {

inline constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};

// Installs the handlers, with a stack of their own so that an overflowed stack
// still gets its reset. Call it once, first thing in main.
void resetPortOnCrash();

} // namespace port
