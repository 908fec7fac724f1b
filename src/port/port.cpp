// Dispatch of PortOut/PortIn to the installed backend.
#include "port/port.h"

#include "port/simulated_port.h"

namespace {

port::Backend &fallback()
{
    static port::SimulatedPort simulated;
    return simulated;
}

port::Backend *installed = nullptr;

port::Backend &current() { return installed ? *installed : fallback(); }

} // namespace

void PortOut(int port, std::int32_t value) { current().out(port, value); }

std::uint8_t PortIn(int port) { return current().in(port); }

namespace port {

Backend *install(Backend *backend)
{
    Backend *previous = installed;
    installed = backend;
    return previous;
}

} // namespace port
