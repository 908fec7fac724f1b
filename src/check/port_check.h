// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port check: what stands between this user and a working parallel port,
// found through the machine reader alone and told as a report.
#pragma once

#include "check/check_report.h"
#include "check/machine_reader.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace check {

class PortCheck {
public:
    explicit PortCheck(const MachineReader &machine) : m_machine(machine) {}

    // Looks at the ports, the drivers, this process's ids and groups, PCI
    // and USB, and changes nothing but a claim released at once.
    [[nodiscard]] Report run();

private:
    struct Group {
        unsigned id = 0;
        std::vector<std::string> members;
    };
    struct Identity {
        bool known = false;
        unsigned user = 0;
        unsigned group = 0;
        std::set<unsigned> groups; // the session's supplementary groups
        std::string name;          // from /etc/passwd; empty when not found
        unsigned passwdGroup = 0;  // the primary group /etc/passwd gives
        bool inPasswd = false;
    };

    void readModules();
    void readIdentity();
    void readGroups();
    [[nodiscard]] std::vector<unsigned> portNumbers();
    [[nodiscard]] Block portBlock(unsigned number);
    void accessFindings(Block &block, const std::string &device, const struct NodeStatus &node);
    void busyFindings(Block &block, const std::string &device, const std::string &sysctl);
    void systemBlock(bool portsFound);
    void controllerFindings(Block &block);
    [[nodiscard]] bool driven(const std::string &pnpFolder) const;
    void usbFindings(Block &block);

    [[nodiscard]] bool loaded(const std::string &module) const;
    [[nodiscard]] std::string groupName(unsigned id) const;
    [[nodiscard]] std::string userName() const;
    [[nodiscard]] bool listedIn(const std::string &group) const;
    [[nodiscard]] bool sessionHas(unsigned group) const;
    [[nodiscard]] std::string trouble(const std::string &path, int error) const;

    const MachineReader &m_machine;
    Report m_report;
    std::optional<std::set<std::string>> m_modules; // none when /proc/modules cannot be read
    std::string m_modulesTrouble;
    Identity m_identity;
    std::string m_identityTrouble;
    std::map<std::string, Group> m_groups;
    std::string m_groupsTrouble;
    bool m_membershipTold = false;
    std::set<long long> m_bases; // the base addresses of the ports found
};

} // namespace check
