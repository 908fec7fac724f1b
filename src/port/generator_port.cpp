// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "port/generator_port.h"

#include "port/control_lines.h"
#include "port/simulated_port.h"

namespace port {

// The start time is taken here, so every wave and the count run from the making; the control
// register starts as the simulated port's does.
GeneratorPort::GeneratorPort(Clock &clock, const Periods &periods)
    : m_clock(clock), m_periods(periods), m_startNs(clock.nowNs()), m_control(SimulatedPort::kControlAtStart)
{
}

void GeneratorPort::out(int port, std::int32_t value)
{
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    // Only the four line bits take the written value; interrupt enable and direction stay as they
    // were. For example, m_control 0x24 and a write of 0xFF give 0x2F.
    if (port == kControlRegister)
        m_control = static_cast<std::uint8_t>((m_control & ~kControlLineMask) | (byte & kControlLineMask));
    else
        m_latch = byte;
}

std::uint8_t GeneratorPort::in(int port)
{
    // The direction bit 0x20 is added on reading only while the data lines are inputs; m_control
    // itself never holds it.
    if (port == kControlRegister)
        return static_cast<std::uint8_t>(m_dataInput ? (m_control | kControlDataInput) : m_control);
    const std::int64_t elapsed = m_clock.nowNs() - m_startNs;
    if (port == kStatusRegister)
        return statusAt(elapsed);
    return m_dataInput ? countAt(elapsed) : m_latch;
}

std::uint8_t GeneratorPort::statusAt(std::int64_t elapsedNs) const
{
    std::array<bool, kStatusLines.size()> high{};
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = elapsedNs % m_periods[i] < m_periods[i] / 2;
    return statusFor(high);
}

std::uint8_t GeneratorPort::countAt(std::int64_t elapsedNs)
{
    // The cast keeps the low 8 bits, so the count wraps: 300 ms gives 300, read as 44.
    return static_cast<std::uint8_t>(elapsedNs / kCountStepNs);
}

} // namespace port
