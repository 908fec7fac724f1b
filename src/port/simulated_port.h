// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A data register in memory, for machines without a parallel port; its status
// register reads as a port with nothing plugged in.
#pragma once

#include "port/backend.h"

namespace port {

class SimulatedPort final : public Backend {
public:
    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    void resetFromSignal() noexcept override { m_register = 0; }

private:
    std::uint8_t m_register = 0;
};

} // namespace port
