// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port check: what stands between this user and a working parallel port,
// found through the machine reader alone and told as a report. The facts of
// the machine are read first (machine_facts), then each port's block
// (port_findings), then the system's (system_findings).
#pragma once

#include "check/check_report.h"
#include "check/machine_reader.h"

#include <chrono>
#include <vector>

namespace check {

class PortCheck {
public:
    // `limit` bounds the claims of all ports together, so that a machine of
    // many ports, or of ports that do not answer, holds the start up no longer.
    explicit PortCheck(const MachineReader &machine, std::chrono::milliseconds limit = kLimit)
        : m_machine(machine), m_limit(limit)
    {
    }

    static constexpr std::chrono::milliseconds kLimit{1500};

    // Looks at the ports, the drivers, this process's ids and groups, PCI
    // and USB, and changes nothing but a claim released at once.
    [[nodiscard]] Report run();

private:
    [[nodiscard]] std::vector<unsigned> portNumbers() const;

    const MachineReader &m_machine;
    std::chrono::milliseconds m_limit;
};

} // namespace check
