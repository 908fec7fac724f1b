// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "port/loopback_port.h"

#include "port/status_lines.h"

namespace port {

void LoopbackPort::out(int, std::int32_t value) { m_register = static_cast<std::uint8_t>(value & 0xFF); }

std::uint8_t LoopbackPort::in(int port) { return port == kStatusRegister ? statusFor(m_register) : m_register; }

std::uint8_t LoopbackPort::statusFor(std::uint8_t data)
{
    // Data bit i drives the status line i of kStatusLines.
    std::array<bool, kStatusLines.size()> high{};
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = (data >> i) & 1u;
    return port::statusFor(high);
}

} // namespace port
