// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Dispatch of PortOut/PortIn to the installed backend.
#include "port/port.h"

#include "port/simulated_port.h"

#include <atomic>
#include <cstdlib>

namespace {

port::Backend &fallback()
{
    static port::SimulatedPort simulated;
    return simulated;
}

// Read by a crash's signal handler too, on whatever thread crashed.
std::atomic<port::Backend *> installed = nullptr;
static_assert(std::atomic<port::Backend *>::is_always_lock_free);

port::Backend &current()
{
    port::Backend *backend = installed.load(std::memory_order_relaxed);
    return backend ? *backend : fallback();
}

extern "C" void clearInstalledAtExit() { port::clearForExit(); }

} // namespace

void PortOut(int port, std::int32_t value) { current().out(port, value); }

std::uint8_t PortIn(int port) { return current().in(port); }

namespace port {

Backend *install(Backend *backend)
{
    [[maybe_unused]] static const bool guarded = std::atexit(clearInstalledAtExit) == 0;
    return installed.exchange(backend);
}

void clearForExit()
{
    static bool cleared = false;
    port::Backend *backend = installed.load();
    if (cleared || backend == nullptr)
        return;
    cleared = true;
    try {
        backend->out(kDataRegister, 0);
    } catch (...) {
        // A port that refuses the write now has nothing more to be told.
    }
}

void resetFromSignal() noexcept
{
    if (Backend *backend = installed.load())
        backend->resetFromSignal();
}

} // namespace port
