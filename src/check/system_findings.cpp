// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The system's block of the port check.
#include "check/system_findings.h"

#include "check/controller_findings.h"
#include "check/shown_text.h"

#include <array>

namespace check {

namespace {

// The modules named in the modules fact, in the order they are listed there.
constexpr std::array kModules{"parport", "parport_pc", "ppdev", "lp"};

} // namespace

// The block is built in this order: modules, user, group trouble, the lp membership, then the
// controllers. The no-port finding comes last because it is given only when nothing before it
// added a finding.
SystemFindings::Result SystemFindings::examine(bool portsFound, const std::set<long long> &bases,
                                               bool membershipTold) const
{
    Result result;
    Block &block = result.block;
    block.title = "System";
    block.facts.push_back(modulesFact());
    block.facts.push_back(userFact());
    if (!m_facts.groupsTrouble().empty())
        block.facts.push_back({"Gruppen", "unbekannt (" + m_facts.groupsTrouble() + ")"});
    // Skipped where a port's block already told of a group that waits for a new login.
    if (!membershipTold)
        membershipFinding(block);
    // The found base addresses go to ControllerFindings, and what it returns becomes the block's
    // hardwareSeen.
    result.hardwareSeen = ControllerFindings(m_machine, m_advice, bases).addTo(block);
    // Given only when no port number was found at all and no other finding explains the situation.
    if (!portsFound && block.findings.empty())
        noPortFinding(block);
    return result;
}

Fact SystemFindings::modulesFact() const
{
    if (m_facts.kernelLoadsNoModules())
        return {"Module", "dieser Kernel lädt keine Module"};
    if (!m_facts.modulesKnown())
        return {"Module", "unbekannt (" + m_facts.modulesTrouble() + ")"};
    std::string present;
    std::string absent;
    for (const char *module : kModules) {
        // Each module goes to exactly one list. For example, with parport and ppdev loaded the
        // fact reads "geladen: parport, ppdev; nicht geladen: parport_pc, lp".
        std::string &list = m_facts.loaded(module) ? present : absent;
        list += (list.empty() ? "" : ", ") + std::string(module);
    }
    return {"Module", (present.empty() ? "" : "geladen: " + present) +
                          (present.empty() || absent.empty() ? "" : "; ") +
                          (absent.empty() ? "" : "nicht geladen: " + absent)};
}

Fact SystemFindings::userFact() const
{
    const MachineFacts::Identity &identity = m_facts.identity();
    if (!identity.known)
        return {"Benutzer", "unbekannt (" + m_facts.identityTrouble() + ")"};
    // The primary group is merged into the supplementary set, which drops a duplicate and orders
    // the groups by id.
    std::set<unsigned> all = identity.groups;
    all.insert(identity.group);
    std::string groups;
    for (const unsigned id : all) {
        const std::string name = m_facts.groupName(id);
        // A session of very many groups is cut short rather than given a line of its own size.
        if (groups.size() + name.size() > kMostLine / 2) {
            groups += ", …";
            break;
        }
        groups += (groups.empty() ? "" : ", ") + name;
    }
    return {"Benutzer", m_facts.userName() + " (uid " + std::to_string(identity.user) + "), Gruppen: " + groups};
}

void SystemFindings::membershipFinding(Block &block) const
{
    const MachineFacts::Group *lp = m_facts.group("lp");
    // Returns without a finding when the identity is unknown, when there is no lp group, when the
    // user is not listed in it, or when the session already has it.
    if (!m_facts.identity().known || lp == nullptr || !m_facts.listedIn(*lp) || m_facts.sessionHas(lp->id))
        return;
    block.findings.push_back({m_facts.userName() + " steht in /etc/group in der Gruppe lp, diese Sitzung hat die "
                                                   "Gruppe aber noch nicht: ab- und wieder anmelden "
                                                   "(für diese Shell allein reicht der Befehl)",
                              {"newgrp lp"}});
}

void SystemFindings::noPortFinding(Block &block) const
{
    if (m_facts.kernelLoadsNoModules()) {
        block.findings.push_back(
            {"kein Parallelport gefunden; dieser Kernel lädt keine Module: parport_pc und ppdev müssten in ihn "
             "eingebaut sein",
             {}});
        return;
    }
    // When parport_pc is loaded, the finding comes without a command; otherwise it advises loading
    // parport_pc and ppdev.
    const bool board = m_facts.loaded("parport_pc");
    block.findings.push_back({"kein Parallelport gefunden" +
                                  std::string(board ? "" : "; parport_pc sucht die Ports der Hauptplatine"),
                              board ? std::vector<std::string>{} : m_advice.load({"parport_pc", "ppdev"})});
}

} // namespace check
