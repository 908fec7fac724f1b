// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A port in memory, for machines without a parallel port: a data register
// that can turn its lines around (nothing drives them then, and pull-ups make
// them read 255), a control register read back as written, and a status
// register that reads as a port with nothing plugged in. It has no interrupt line.
#pragma once

#include "port/backend.h"

namespace port {

class SimulatedPort final : public Backend {
public:
    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    void resetFromSignal() noexcept override { m_register = 0; }

    [[nodiscard]] bool canReadData() const override { return true; }
    void setDataInput(bool input) override;
    [[nodiscard]] bool dataInput() const override;

    // The control register after parport_pc's claim of a port without an
    // interrupt: INIT high, the other three lines low.
    static constexpr std::uint8_t kControlAtStart = 0x0C;

private:
    std::uint8_t m_register = 0;
    std::uint8_t m_control = kControlAtStart;
};

} // namespace port
