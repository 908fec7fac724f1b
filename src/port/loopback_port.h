// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A simulated port with a loopback plug: data pins 2, 3, 4, 5 and 6 (bits 0 to
// 4 of the data register) are wired to the status pins 15, 13, 12, 10 and 11,
// so what the output window puts out shows on the inputs; data bit 3 drives
// ACK. The control lines are not wired and read back as written. While the
// data lines are inputs nothing drives the plug: every line reads high.
#pragma once

#include "port/simulated_port.h"

namespace port {

class LoopbackPort final : public Backend {
public:
    void out(int port, std::int32_t value) override;
    // The data register at 888, the status the plug gives at 889, the control register at 890.
    [[nodiscard]] std::uint8_t in(int port) override;
    void resetFromSignal() noexcept override { m_port.resetFromSignal(); }

    [[nodiscard]] bool canReadData() const override { return true; }
    void setDataInput(bool input) override { m_port.setDataInput(input); }
    [[nodiscard]] bool dataInput() const override { return m_port.dataInput(); }

    // The status byte the plug makes of a data byte.
    [[nodiscard]] static std::uint8_t statusFor(std::uint8_t data);

private:
    SimulatedPort m_port;
};

} // namespace port
