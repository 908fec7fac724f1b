// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The generator port on a virtual clock that each register read moves on by
// a fixed step, as a port's read takes its time; a stall holds one read up
// once the clock has passed its moment, as a scheduler that takes the CPU.
#pragma once

#include "port/generator_port.h"
#include "virtual_clock.h"

#include <cstdint>
#include <vector>

namespace testsupport {

struct Stall {
    std::int64_t atNs;     // since the port was made
    std::int64_t lengthNs;
};

class SteppingPort final : public port::Backend {
public:
    SteppingPort(VirtualClock &clock, std::int64_t stepNs, const port::GeneratorPort::Periods &periods,
                 std::vector<Stall> stalls = {})
        : m_clock(clock), m_start(clock.nowNs()), m_step(stepNs), m_generator(clock, periods), m_stalls(std::move(stalls))
    {
    }

    void out(int port, std::int32_t value) override { m_generator.out(port, value); }
    [[nodiscard]] std::uint8_t in(int port) override
    {
        m_clock.advance(m_step);
        if (m_next < m_stalls.size() && m_clock.nowNs() - m_start >= m_stalls[m_next].atNs)
            m_clock.advance(m_stalls[m_next++].lengthNs);
        return m_generator.in(port);
    }
    void resetFromSignal() noexcept override { m_generator.resetFromSignal(); }
    [[nodiscard]] bool canReadData() const override { return true; }
    void setDataInput(bool input) override { m_generator.setDataInput(input); }
    [[nodiscard]] bool dataInput() const override { return m_generator.dataInput(); }

    [[nodiscard]] const port::GeneratorPort &generator() const { return m_generator; }

private:
    VirtualClock &m_clock;
    std::int64_t m_start;
    std::int64_t m_step;
    port::GeneratorPort m_generator;
    std::vector<Stall> m_stalls;
    std::size_t m_next = 0;
};

} // namespace testsupport
