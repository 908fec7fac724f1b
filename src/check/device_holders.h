// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The programs that hold a parallel port's device open, found through the
// descriptors /proc shows; /proc is walked once however many ports are busy.
#pragma once

#include "check/machine_reader.h"

#include <map>
#include <string>
#include <vector>

namespace check {

class DeviceHolders {
public:
    struct Holder {
        std::string pid;
        std::string program; // as the report shows it; "ein Programm" where /proc has no name
    };

    explicit DeviceHolders(const MachineReader &machine) : m_machine(machine) {}

    // The processes with `device` open, each once, in the order of their ids.
    [[nodiscard]] const std::vector<Holder> &of(const std::string &device);
    // Whether the descriptors of some process could not be seen.
    [[nodiscard]] bool hidden();

private:
    void scan();

    const MachineReader &m_machine;
    bool m_scanned = false;
    bool m_hidden = false;
    std::map<std::string, std::vector<Holder>> m_holders; // by device
};

} // namespace check
