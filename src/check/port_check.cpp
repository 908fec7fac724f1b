// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port check's course: the machine's facts, the ports, the system.
#include "check/port_check.h"

#include "check/advice.h"
#include "check/device_holders.h"
#include "check/kernel_text.h"
#include "check/machine_facts.h"
#include "check/port_findings.h"
#include "check/system_findings.h"

#include <set>

namespace check {

// Gathers port numbers from four kernel folders. A port named in any of them counts once, because
// the set drops duplicates and hands them back in ascending order. For example, parport0 in /dev
// and /sys plus parport1 in /proc gives {0, 1}. Only names that numbered() matches with the
// "parport" prefix give a number.
std::vector<unsigned> PortCheck::portNumbers() const
{
    std::set<unsigned> numbers;
    for (const char *folder : {"/proc/sys/dev/parport", "/dev", "/sys/class/parport", "/sys/bus/parport/devices"})
        for (const std::string &name : m_machine.list(folder))
            if (const auto found = numbered(name, "parport"))
                numbers.insert(*found);
    return {numbers.begin(), numbers.end()};
}

Report PortCheck::run()
{
    // The deadline is computed once here and passed only to claimAll, so the claims of all ports
    // share one budget of m_limit.
    const auto deadline = std::chrono::steady_clock::now() + m_limit;
    const MachineFacts facts(m_machine);
    const Advice advice(facts.isRoot(), !facts.kernelLoadsNoModules());
    DeviceHolders holders(m_machine);
    PortFindings ports(m_machine, facts, advice, holders);

    std::vector<PortResult> results;
    std::vector<std::string> wanted; // the devices to claim, in the order of the ports
    // Ports are examined in ascending number order, and wanted follows that order, so each claim
    // outcome lines up with the port it belongs to.
    for (const unsigned number : portNumbers()) {
        results.push_back(ports.examine(number));
        if (results.back().claimWanted)
            wanted.push_back(results.back().device);
    }
    // Outcomes come back in the order of wanted. The loop below walks results again and takes the
    // next outcome only for ports whose claim was wanted. If the outcome list runs short, the
    // remaining ports get no finish() and keep an empty access fact.
    const std::vector<ClaimOutcome> claims = m_machine.claimAll(wanted, deadline);
    auto claim = claims.begin();
    for (PortResult &port : results)
        if (port.claimWanted && claim != claims.end())
            ports.finish(port, *claim++);

    Report report;
    // Collects each distinct base address for SystemFindings.
    std::set<long long> bases;
    bool membershipTold = false;
    for (PortResult &port : results) {
        if (port.usable)
            report.usableDevices.push_back(port.device);
        if (port.base)
            bases.insert(*port.base);
        report.portHardwareSeen = report.portHardwareSeen || port.hardwareSeen;
        membershipTold = membershipTold || port.membershipTold;
        report.ports.push_back(std::move(port.block));
    }
    // !results.empty() tells whether any port number was found at all.
    SystemFindings::Result system = SystemFindings(m_machine, facts, advice).examine(!results.empty(), bases, membershipTold);
    // Hardware counts as seen when either a port block or a controller saw it.
    report.portHardwareSeen = report.portHardwareSeen || system.hardwareSeen;
    report.system = std::move(system.block);
    return report;
}

} // namespace check
