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
    const auto deadline = std::chrono::steady_clock::now() + m_limit;
    const MachineFacts facts(m_machine);
    const Advice advice(facts.isRoot(), !facts.kernelLoadsNoModules());
    DeviceHolders holders(m_machine);
    PortFindings ports(m_machine, facts, advice, holders);

    Report report;
    std::set<long long> bases;
    bool membershipTold = false;
    const std::vector<unsigned> numbers = portNumbers();
    for (const unsigned number : numbers) {
        PortResult port = ports.examine(number, deadline);
        if (port.usable)
            report.usableDevices.push_back("/dev/parport" + std::to_string(number));
        if (port.base)
            bases.insert(*port.base);
        report.portHardwareSeen = report.portHardwareSeen || port.hardwareSeen;
        membershipTold = membershipTold || port.membershipTold;
        report.ports.push_back(std::move(port.block));
    }
    SystemFindings::Result system = SystemFindings(m_machine, facts, advice).examine(!numbers.empty(), bases, membershipTold);
    report.portHardwareSeen = report.portHardwareSeen || system.hardwareSeen;
    report.system = std::move(system.block);
    return report;
}

} // namespace check
