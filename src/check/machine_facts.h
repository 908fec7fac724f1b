// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the port check reads about the machine before it looks at a port: the
// modules loaded, this process's ids and groups, and the groups of
// /etc/group. Each keeps the trouble of reading it where it could not be read.
#pragma once

#include "check/machine_reader.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace check {

class MachineFacts {
public:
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

    explicit MachineFacts(const MachineReader &machine);

    [[nodiscard]] bool loaded(const std::string &module) const;
    // Whether /proc/modules could be read at all.
    [[nodiscard]] bool modulesKnown() const { return m_modules.has_value(); }
    [[nodiscard]] const std::string &modulesTrouble() const { return m_modulesTrouble; }
    // Where /proc is there but /proc/modules is not, the kernel was built
    // without modules: nothing can be loaded, only built in.
    [[nodiscard]] bool kernelLoadsNoModules() const { return m_noModules; }

    [[nodiscard]] const Identity &identity() const { return m_identity; }
    [[nodiscard]] const std::string &identityTrouble() const { return m_identityTrouble; }
    [[nodiscard]] bool isRoot() const { return m_identity.known && m_identity.user == 0; }

    [[nodiscard]] const std::string &groupsTrouble() const { return m_groupsTrouble; }
    [[nodiscard]] const Group *group(const std::string &name) const;
    // The group of an id under its first name, none where /etc/group has none.
    [[nodiscard]] const Group *group(unsigned id) const;
    // A group's name as the report shows it, its number where /etc/group has none.
    [[nodiscard]] std::string groupName(unsigned id) const;
    // Whether the group has a name in /etc/group.
    [[nodiscard]] bool groupNamed(unsigned id) const;
    // The user's name as the report shows it, "$USER" where /etc/passwd has none.
    [[nodiscard]] std::string userName() const;
    // The user's name as a word of a shell command, $USER where unknown.
    [[nodiscard]] std::string userWord() const;
    // Whether /etc/group or /etc/passwd puts the user in the group.
    [[nodiscard]] bool listedIn(const Group &group) const;
    // Whether this session has the group now.
    [[nodiscard]] bool sessionHas(unsigned group) const;

private:
    void readModules(const MachineReader &machine);
    void readIdentity(const MachineReader &machine);
    void readPasswd(const MachineReader &machine);
    void readGroups(const MachineReader &machine);

    std::optional<std::set<std::string>> m_modules; // none when /proc/modules cannot be read
    std::string m_modulesTrouble;
    bool m_noModules = false;
    Identity m_identity;
    std::string m_identityTrouble;
    std::map<std::string, Group> m_groups;
    std::map<unsigned, std::string> m_groupNames; // the first name of each id
    std::string m_groupsTrouble;
};

// The text of why `path` could not be read.
[[nodiscard]] std::string trouble(const std::string &path, int error);

} // namespace check
