// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "port/simulated_port.h"

#include "port/control_lines.h"
#include "port/status_lines.h"

namespace port {

void SimulatedPort::out(int port, std::int32_t value)
{
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    if (port == kControlRegister)
        m_control = static_cast<std::uint8_t>((m_control & ~kControlLineMask) | (byte & kControlLineMask));
    else
        m_register = byte;
}

// Nothing is plugged in: the status lines read as all pins high, as do the
// data lines while the port does not drive them.
std::uint8_t SimulatedPort::in(int port)
{
    if (port == kStatusRegister)
        return kStatusUnplugged;
    if (port == kControlRegister)
        return m_control;
    return dataInput() ? 255 : m_register;
}

void SimulatedPort::setDataInput(bool input)
{
    m_control = static_cast<std::uint8_t>(input ? (m_control | kControlDataInput) : (m_control & ~kControlDataInput));
}

bool SimulatedPort::dataInput() const { return (m_control & kControlDataInput) != 0; }

} // namespace port
