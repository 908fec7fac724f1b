// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/ack_counter.h"

#include "port/status_lines.h"

namespace recording {

namespace {

// ACK is the fourth entry of kStatusLines; the assert stops a reordering of that table from
// counting another line.
constexpr const port::StatusLine &kAck = port::kStatusLines[3];
static_assert(kAck.pin == 10);

} // namespace

void AckCounter::restart(Clock::time_point now, std::uint32_t from)
{
    m_count = from;
    m_lastAck = -1;
    m_since = now;
}

void AckCounter::addInterrupts(int count)
{
    if (count > 0)
        m_count += static_cast<std::uint32_t>(count);
}

void AckCounter::addSample(std::uint8_t status)
{
    const int high = port::pinHigh(status, kAck) ? 1 : 0;
    // Only a 0 then 1 pair counts; after restart or resume, m_lastAck is -1, so the first sample
    // only sets the level.
    if (m_lastAck == 0 && high == 1)
        ++m_count;
    m_lastAck = high;
}

double AckCounter::perSecond(Clock::time_point now) const
{
    const std::chrono::duration<double> elapsed = now - m_since;
    if (elapsed.count() < 0.1)
        return 0;
    // For example, 30 pulses over 2 s give 15 per second.
    return m_count / elapsed.count();
}

} // namespace recording
