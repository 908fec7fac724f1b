// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "port/loopback_port.h"

#include "port/backend.h"
#include "port/status_lines.h"

namespace port {

void LoopbackPort::out(int port, std::int32_t value) { m_port.out(port, value); }

std::uint8_t LoopbackPort::in(int port)
{
    if (port != kStatusRegister)
        return m_port.in(port);
    // Undriven data lines are pulled high, and so are the status lines they feed.
    return statusFor(m_port.in(kDataRegister));
}

std::uint8_t LoopbackPort::statusFor(std::uint8_t data)
{
    // Data bit i drives the status line i of kStatusLines.
    std::array<bool, kStatusLines.size()> high{};
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = (data >> i) & 1u;
    return port::statusFor(high);
}

} // namespace port
