// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "port/simulated_port.h"

#include "port/status_lines.h"

namespace port {

void SimulatedPort::out(int, std::int32_t value)
{
    m_register = static_cast<std::uint8_t>(value & 0xFF);
}

// Nothing is plugged in: the status lines read as all pins high.
std::uint8_t SimulatedPort::in(int port) { return port == kStatusRegister ? kStatusUnplugged : m_register; }

} // namespace port
