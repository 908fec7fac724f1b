// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/capture.h"

#include <algorithm>

namespace capture {

// The thread runs the Sampler to its end and parks the RawCapture in m_raw; port and clock are
// held by reference, so both must outlive the loop.
Capture::Capture(port::Backend &port, const Settings &settings, port::Clock &clock) : m_settings(settings)
{
    m_thread = std::thread([this, &port, &clock] { m_raw.emplace(Sampler(port, m_settings, clock, m_control).run()); });
}

Capture::~Capture()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

double Capture::progress() const
{
    // The part of the capture after its trigger: a 100 ms length with 20 ms before the trigger
    // leaves 80 ms, so 40 ms captured gives 0.5.
    const std::int64_t after = m_settings.lengthUs - m_settings.pretriggerUs();
    if (phase() == Phase::Done)
        return 1.0;
    if (phase() != Phase::Capturing || after <= 0)
        return 0.0;
    return std::clamp(double(m_control.capturedUs.load()) / double(after), 0.0, 1.0);
}

std::unique_ptr<CaptureResult> Capture::result()
{
    // m_raw is written by the thread, so it is read only after the join.
    if (m_thread.joinable())
        m_thread.join();
    if (!m_raw)
        return nullptr;
    auto result = std::make_unique<CaptureResult>(std::move(*m_raw));
    m_raw.reset();
    return result;
}

} // namespace capture
