// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A simulated port whose inputs carry test signals from the moment it is
// made, for trying the fast capture without hardware and as the tests' known
// source. Each status pin is a square wave, high for the first half of its
// period: pin 15 (ERROR) 10 kHz, pin 13 (SELECT) 100 Hz, pin 12 (PAPER END)
// 50 kHz, pin 10 (ACK) 1 kHz, pin 11 (BUSY) 1 Hz (its bit inverted, as the
// port inverts it). The data lines, turned to inputs, count up once per ms;
// as outputs they read back the latch. The control register reads back as
// written. The time is the given clock's, counted from the making.
#pragma once

#include "port/backend.h"
#include "port/clock.h"
#include "port/status_lines.h"

#include <array>
#include <cstdint>

namespace port {

class GeneratorPort final : public Backend {
public:
    // The periods in ns, in the order of kStatusLines.
    using Periods = std::array<std::int64_t, kStatusLines.size()>;
    static constexpr Periods kPeriods{100'000, 10'000'000, 20'000, 1'000'000, 1'000'000'000};
    // The data lines' count steps once per this many ns.
    static constexpr std::int64_t kCountStepNs = 1'000'000;

    explicit GeneratorPort(Clock &clock = MonotonicClock::instance(), const Periods &periods = kPeriods);

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    void resetFromSignal() noexcept override { m_latch = 0; }

    [[nodiscard]] bool canReadData() const override { return true; }
    void setDataInput(bool input) override { m_dataInput = input; }
    [[nodiscard]] bool dataInput() const override { return m_dataInput; }

    // The status byte and the counted data byte `elapsedNs` after the making.
    [[nodiscard]] std::uint8_t statusAt(std::int64_t elapsedNs) const;
    [[nodiscard]] static std::uint8_t countAt(std::int64_t elapsedNs);

private:
    Clock &m_clock;
    Periods m_periods;
    std::int64_t m_startNs;
    std::uint8_t m_latch = 0;
    std::uint8_t m_control;
    bool m_dataInput = false;
};

} // namespace port
