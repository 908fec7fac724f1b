// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Walking /proc for the holders of the ports' devices.
#include "check/device_holders.h"

#include "check/kernel_text.h"
#include "check/shown_text.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace check {

// The first call walks /proc through scan(). A device no process holds gets a reference to one
// shared static empty vector, so the returned reference stays valid for every caller.
const std::vector<DeviceHolders::Holder> &DeviceHolders::of(const std::string &device)
{
    scan();
    static const std::vector<Holder> none;
    const auto found = m_holders.find(device);
    return found == m_holders.end() ? none : found->second;
}

bool DeviceHolders::hidden()
{
    scan();
    return m_hidden;
}

void DeviceHolders::scan()
{
    // std::exchange sets the flag before the walk and returns its old value, so the walk runs at
    // most once per object; later calls to of() and hidden() reuse the map.
    if (std::exchange(m_scanned, true))
        return;
    for (const std::string &entry : m_machine.list("/proc")) {
        // Only entries that parse as positive decimal numbers are processes; names such as "self"
        // are skipped.
        if (!number(entry, 1, 0x7FFFFFFF))
            continue;
        int error = 0;
        const std::vector<std::string> descriptors = m_machine.list("/proc/" + entry + "/fd", &error);
        // Only a refusal sets hidden(). A process that exited during the walk gives another error
        // and an empty list, and is simply passed over.
        if (error == EACCES || error == EPERM)
            m_hidden = true;
        std::vector<std::string> held; // each device once for this process
        for (const std::string &descriptor : descriptors) {
            const std::string target = m_machine.link("/proc/" + entry + "/fd/" + descriptor);
            // "/dev/parport0" becomes "parport0" and passes; "/dev/parport01", "/dev/lp0" and
            // targets outside /dev (which give an empty name) fail.
            if (!numbered(target.substr(0, 5) == "/dev/" ? target.substr(5) : std::string(), "parport"))
                continue;
            // A process with one device open on several descriptors is listed once for that
            // device.
            if (std::find(held.begin(), held.end(), target) != held.end())
                continue;
            held.push_back(target);
            // The name is read only for a matching descriptor; trimming drops the newline that
            // comm ends with.
            std::string program = shown(trimmed(m_machine.read("/proc/" + entry + "/comm").text));
            if (program.empty())
                program = "ein Programm";
            m_holders[target].push_back({entry, program});
        }
    }
}

} // namespace check
