// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What could become a port but is none yet: a port of the main board or a
// PCI card that no driver took, and the USB printer adapters that look like
// ports and are not.
#pragma once

#include "check/advice.h"
#include "check/check_report.h"
#include "check/machine_reader.h"

#include <set>
#include <string>

namespace check {

class ControllerFindings {
public:
    // `bases` are the base addresses of the ports the kernel drives.
    ControllerFindings(const MachineReader &machine, const Advice &advice, const std::set<long long> &bases)
        : m_machine(machine), m_advice(advice), m_bases(bases)
    {
    }

    // Adds the findings to `block`; true where some hardware could become a port.
    bool addTo(Block &block) const;

private:
    [[nodiscard]] bool boardPorts(Block &block) const;
    [[nodiscard]] bool driven(const std::string &pnpFolder) const;
    [[nodiscard]] bool pciCards(Block &block) const;
    void usbAdapters(Block &block) const;

    const MachineReader &m_machine;
    const Advice &m_advice;
    const std::set<long long> &m_bases;
};

} // namespace check
