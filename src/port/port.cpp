// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Dispatch of PortOut/PortIn to the installed backend.
#include "port/port.h"

#include "port/simulated_port.h"

#include <cstdlib>

namespace {

port::Backend &fallback()
{
    static port::SimulatedPort simulated;
    return simulated;
}

port::Backend *installed = nullptr;

port::Backend &current() { return installed ? *installed : fallback(); }

// Whatever ends the process through a normal exit while a backend is installed
// (the display gone, a library calling exit), the data lines go off on the way:
// the windows' close, which clears the port otherwise, does not run then.
extern "C" void clearInstalledAtExit()
{
    if (installed == nullptr)
        return;
    try {
        installed->out(port::kDataRegister, 0);
    } catch (...) {
        // A port that refuses the write now has nothing more to be told.
    }
}

} // namespace

void PortOut(int port, std::int32_t value) { current().out(port, value); }

std::uint8_t PortIn(int port) { return current().in(port); }

namespace port {

Backend *install(Backend *backend)
{
    [[maybe_unused]] static const bool guarded = std::atexit(clearInstalledAtExit) == 0;
    Backend *previous = installed;
    installed = backend;
    return previous;
}

} // namespace port
