// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Reading /proc/modules, /proc/self/status, /etc/passwd and /etc/group.
#include "check/machine_facts.h"

#include "check/kernel_text.h"
#include "check/shown_text.h"
#include "os/error_text.h"

#include <algorithm>
#include <cerrno>

namespace check {

namespace {

constexpr long long kMostId = 0xFFFFFFFE;

// Any text that is no decimal number within 0 to kMostId gives none, and callers skip that field.
std::optional<unsigned> id(const std::string &text)
{
    if (const auto value = number(text, 0, kMostId))
        return static_cast<unsigned>(*value);
    return std::nullopt;
}

} // namespace

std::string trouble(const std::string &path, int error)
{
    // The reader refuses a FIFO or device in a file's place with EINVAL.
    if (error == EINVAL)
        return path + ": keine gewöhnliche Datei (EINVAL)";
    // Any other error is worded by os::errorText, prefixed by the path.
    return path + ": " + os::errorText(error);
}

// Each read keeps its own trouble text, so one file that cannot be read leaves the facts from the
// others intact.
MachineFacts::MachineFacts(const MachineReader &machine)
{
    readModules(machine);
    readIdentity(machine);
    readGroups(machine);
}

void MachineFacts::readModules(const MachineReader &machine)
{
    const FileText file = machine.read("/proc/modules");
    // m_modules stays empty on failure, so modulesKnown() is false and loaded() is false for every
    // module.
    if (file.error) {
        m_modulesTrouble = trouble("/proc/modules", file.error);
        // A kernel without modules has no /proc/modules; where /proc itself is
        // missing, nothing is known.
        m_noModules = file.error == ENOENT && machine.read("/proc/self/status").error == 0;
        return;
    }
    // The set exists even for an empty file, so modulesKnown() can be true with no module loaded.
    m_modules.emplace();
    // The module's name is the first word of each line; blank lines are skipped.
    for (const std::string &line : split(file.text, '\n'))
        if (const auto parts = words(line); !parts.empty())
            m_modules->insert(parts.front());
}

void MachineFacts::readIdentity(const MachineReader &machine)
{
    const FileText status = machine.read("/proc/self/status");
    if (status.error) {
        m_identityTrouble = trouble("/proc/self/status", status.error);
        return;
    }
    // Both flags must be set for the identity to count as known. In a "Uid:" or "Gid:" line,
    // parts[1] is the real id and parts[2] the effective one.
    bool user = false;
    bool group = false;
    for (const std::string &line : split(status.text, '\n')) {
        const auto parts = words(line);
        if (parts.empty())
            continue;
        // The effective ids decide what the process may open.
        if (parts[0] == "Uid:" && parts.size() > 2)
            if (const auto found = id(parts[2])) {
                m_identity.user = *found;
                user = true;
            }
        if (parts[0] == "Gid:" && parts.size() > 2)
            if (const auto found = id(parts[2])) {
                m_identity.group = *found;
                group = true;
            }
        // A "Groups:" line with no ids leaves the set empty; ids that fail to parse are skipped.
        if (parts[0] == "Groups:")
            for (std::size_t i = 1; i < parts.size(); ++i)
                if (const auto found = id(parts[i]))
                    m_identity.groups.insert(*found);
    }
    if (!user || !group) {
        // Here known stays false and /etc/passwd is not read, so name stays empty.
        m_identityTrouble = "/proc/self/status: keine Uid- oder Gid-Zeile";
        return;
    }
    m_identity.known = true;
    readPasswd(machine);
}

void MachineFacts::readPasswd(const MachineReader &machine)
{
    // No error is checked. An unreadable file gives empty text, whose single empty line has too
    // few fields, so name stays empty and userName() gives "$USER".
    const FileText passwd = machine.read("/etc/passwd");
    for (const std::string &line : split(passwd.text, '\n')) {
        const auto fields = split(line, ':');
        // The fields are name:password:uid:gid. A uid that does not parse gives none, which never
        // equals the user's id.
        if (fields.size() < 4 || id(fields[2]) != m_identity.user)
            continue;
        m_identity.name = fields[0];
        // The name is kept even where the gid field does not parse; then inPasswd stays false and
        // listedIn() ignores the primary group.
        if (const auto found = id(fields[3])) {
            m_identity.passwdGroup = *found;
            m_identity.inPasswd = true;
        }
        // Only the first line with the user's id is used.
        return;
    }
}

void MachineFacts::readGroups(const MachineReader &machine)
{
    const FileText file = machine.read("/etc/group");
    if (file.error) {
        m_groupsTrouble = trouble("/etc/group", file.error);
        return;
    }
    for (const std::string &line : split(file.text, '\n')) {
        const auto fields = split(line, ':');
        // The fields are name:password:gid:members; lines with no name or too few fields are
        // skipped.
        if (fields.size() < 4 || fields[0].empty())
            continue;
        const auto found = id(fields[2]);
        if (!found)
            continue;
        Group entry{*found, {}};
        // Members are comma-separated; "a, b,," gives "a" and "b".
        for (const std::string &member : split(fields[3], ','))
            if (const std::string name = trimmed(member); !name.empty())
                entry.members.push_back(name);
        // emplace keeps the first line of a duplicated name; later lines with that name are
        // dropped.
        m_groups.emplace(fields[0], std::move(entry));
    }
    // The name of an id is the first in name order, as the groups are kept.
    for (const auto &[name, entry] : m_groups)
        m_groupNames.emplace(entry.id, name);
}

bool MachineFacts::loaded(const std::string &module) const
{
    // This is false both where the module is absent and where /proc/modules could not be read.
    return m_modules && m_modules->count(module) > 0;
}

const MachineFacts::Group *MachineFacts::group(const std::string &name) const
{
    const auto found = m_groups.find(name);
    return found == m_groups.end() ? nullptr : &found->second;
}

const MachineFacts::Group *MachineFacts::group(unsigned id) const
{
    const auto found = m_groupNames.find(id);
    // The lookup goes through the id's first name, so a duplicate name's later line is never
    // returned.
    return found == m_groupNames.end() ? nullptr : group(found->second);
}

std::string MachineFacts::groupName(unsigned id) const
{
    const auto found = m_groupNames.find(id);
    // An id without a name is shown as its decimal number.
    return found == m_groupNames.end() ? std::to_string(id) : shown(found->second, kMostName);
}

bool MachineFacts::groupNamed(unsigned id) const
{
    return m_groupNames.count(id) > 0;
}

std::string MachineFacts::userName() const
{
    return m_identity.name.empty() ? "$USER" : shown(m_identity.name, kMostName);
}

std::string MachineFacts::userWord() const
{
    // "$USER" is returned unquoted in both name functions.
    return m_identity.name.empty() ? "$USER" : shellWord(userName());
}

bool MachineFacts::listedIn(const Group &group) const
{
    // With no name, neither the member lists nor the primary group are checked.
    if (m_identity.name.empty())
        return false;
    // The primary group /etc/passwd gives counts even where /etc/group does not list the user.
    return std::find(group.members.begin(), group.members.end(), m_identity.name) != group.members.end() ||
           (m_identity.inPasswd && m_identity.passwdGroup == group.id);
}

bool MachineFacts::sessionHas(unsigned group) const
{
    // Only the ids read from /proc/self/status count here (the effective gid and the supplementary
    // groups), not what the files say.
    return m_identity.group == group || m_identity.groups.count(group) > 0;
}

} // namespace check
