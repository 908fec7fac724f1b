// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One parallel port's block of the check: where the kernel drives it (its
// device, addresses, interrupt, DMA, modes), whether this user can open and
// claim it, and what stands in the way.
#pragma once

#include "check/advice.h"
#include "check/check_report.h"
#include "check/device_holders.h"
#include "check/machine_facts.h"
#include "check/machine_reader.h"

#include <optional>
#include <string>

namespace check {

struct PortResult {
    Block block;
    std::string device;       // /dev/parportN
    NodeStatus node;          // the device node
    bool claimWanted = false; // the node is there: its claim tells the access
    bool usable = false;
    bool hardwareSeen = false;       // the kernel drives a port by this number
    std::optional<long long> base;   // its base address, where known
    bool membershipTold = false;     // a finding told that a new group waits for a new login
};

class PortFindings {
public:
    PortFindings(const MachineReader &machine, const MachineFacts &facts, const Advice &advice,
                 DeviceHolders &holders)
        : m_machine(machine), m_facts(facts), m_advice(advice), m_holders(holders)
    {
    }

    // The block of /dev/parport<number> up to its access; where its claim is
    // wanted, finish() adds what the claim came to.
    [[nodiscard]] PortResult examine(unsigned number) const;
    void finish(PortResult &result, const ClaimOutcome &claim);

private:
    struct Port {
        std::string device; // /dev/parportN
        std::string sysctl; // /proc/sys/dev/parport/parportN
    };

    [[nodiscard]] std::optional<std::string> value(const Port &port, const char *file, std::string &fact) const;
    void nodeFact(PortResult &result, const Port &port, const NodeStatus &node) const;
    void addressFact(PortResult &result, const Port &port) const;
    void interruptFact(PortResult &result, const Port &port) const;
    void dmaAndModesFacts(PortResult &result, const Port &port) const;
    void accessWithoutNode(PortResult &result, const Port &port) const;
    void deniedFindings(PortResult &result, const Port &port, const NodeStatus &node) const;
    void busyFindings(PortResult &result, const Port &port);

    const MachineReader &m_machine;
    const MachineFacts &m_facts;
    const Advice &m_advice;
    DeviceHolders &m_holders;
};

} // namespace check
