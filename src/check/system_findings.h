// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The check's block on the machine as a whole: the modules, the user and
// their groups, a group that waits for a new login, the controllers without
// a driver, and where no port was found at all.
#pragma once

#include "check/advice.h"
#include "check/check_report.h"
#include "check/machine_facts.h"
#include "check/machine_reader.h"

#include <set>

namespace check {

class SystemFindings {
public:
    SystemFindings(const MachineReader &machine, const MachineFacts &facts, const Advice &advice)
        : m_machine(machine), m_facts(facts), m_advice(advice)
    {
    }

    struct Result {
        Block block;
        bool hardwareSeen = false; // a controller that could become a port
    };

    // `bases` are the base addresses of the ports found; `membershipTold`
    // where a port's block told of the group that waits for a new login.
    [[nodiscard]] Result examine(bool portsFound, const std::set<long long> &bases, bool membershipTold) const;

private:
    [[nodiscard]] Fact modulesFact() const;
    [[nodiscard]] Fact userFact() const;
    void membershipFinding(Block &block) const;
    void noPortFinding(Block &block) const;

    const MachineReader &m_machine;
    const MachineFacts &m_facts;
    const Advice &m_advice;
};

} // namespace check
