// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The crash signals' handler and its own stack.
#include "port/crash_reset.h"

#include "port/port.h"

#include <cstddef>

namespace port {

namespace {

// Big enough for the handler's few frames, with room for the kernel's
// signal frame of the widest register sets.
constexpr std::size_t kHandlerStack = 64 * 1024;
alignas(16) std::array<std::byte, kHandlerStack> g_handlerStack;

extern "C" void onCrash(int number)
{
    resetFromSignal();
    // The disposition is back at its default (SA_RESETHAND). A fault repeats
    // as the handler returns; a signal sent or raised (abort) is raised again
    // and, blocked while the handler runs, is taken right after it with the
    // interrupted state, which the core dump then shows.
    ::raise(number);
}

} // namespace

void resetPortOnCrash()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    stack_t stack{};
    stack.ss_sp = g_handlerStack.data();
    stack.ss_size = g_handlerStack.size();
    ::sigaltstack(&stack, nullptr);
    // Also where one was ignored at start: the kernel ends a faulting process
    // whatever its disposition, and abort() ends it too.
    for (const int number : kCrashSignals) {
        struct sigaction handler {};
        handler.sa_handler = onCrash;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESETHAND | SA_ONSTACK;
        ::sigaction(number, &handler, nullptr);
    }
}

} // namespace port
