// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A simulated port that notes the time of every write to its data register,
// for the benchmarks that measure how the runs step.
#pragma once

#include "port/backend.h"
#include "port/status_lines.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

class TimestampPort final : public port::Backend {
public:
    using Clock = std::chrono::steady_clock;

    void out(int, std::int32_t value) override
    {
        m_register = static_cast<std::uint8_t>(value & 0xFF);
        if (m_recording) {
            m_times.push_back(Clock::now());
            if (onWrite)
                onWrite();
        }
    }
    // The status lines read as those of a port with nothing plugged in, as on
    // the simulated port, so the input window has nothing new to show.
    [[nodiscard]] std::uint8_t in(int address) override
    {
        return address == port::kStatusRegister ? port::kStatusUnplugged : m_register;
    }
    void resetFromSignal() noexcept override { m_register = 0; }

    void startRecording() { m_recording = true; }
    [[nodiscard]] const std::vector<Clock::time_point> &times() const { return m_times; }

    // Called after each recorded write.
    std::function<void()> onWrite;

private:
    std::uint8_t m_register = 0;
    bool m_recording = false;
    std::vector<Clock::time_point> m_times;
};
