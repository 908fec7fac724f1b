// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/recorder.h"

#include <algorithm>

namespace recording {

void Recorder::start(Clock::time_point now)
{
    if (!m_begun) {
        m_begin = now;
        m_begun = true;
    }
    m_recording = true;
}

void Recorder::clear()
{
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_columns = {};
    m_savedCount = 0;
    m_begun = false;
}

bool Recorder::add(std::uint8_t status, Clock::time_point now, std::int32_t msOfDay, const LineState &lines)
{
    if (!m_recording)
        return false;
    if (m_onlyChanges && !m_samples.empty() && m_samples.back().status == status &&
        m_samples.back().data == lines.data && m_samples.back().control == lines.control.value_or(0))
        return false;
    if (!m_begun) { // emptied while recording: a new recording begins here
        m_begin = now;
        m_begun = true;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_begin);
    const auto carries = std::uint8_t((lines.control ? kCarriesControl : 0) | (lines.ackPulses ? kCarriesAck : 0));
    m_samples.push_back({elapsed.count(), msOfDay, status, lines.data, lines.control.value_or(0), carries,
                         lines.ackPulses.value_or(0)});
    m_columns.include(m_samples.back());
    return true;
}

std::optional<std::int64_t> Recorder::elapsedUs(Clock::time_point now) const
{
    if (!m_begun)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::microseconds>(now - m_begin).count();
}

void Recorder::read(std::size_t first, std::span<Sample> out) const
{
    std::copy_n(m_samples.begin() + std::ptrdiff_t(first), out.size(), out.begin());
}

} // namespace recording
