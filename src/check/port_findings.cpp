// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The facts and findings of one parallel port.
#include "check/port_findings.h"

#include "check/kernel_text.h"
#include "check/shown_text.h"
#include "os/error_text.h"

#include <algorithm>
#include <cerrno>

namespace check {

namespace {

std::string ownerText(unsigned owner)
{
    // Owner 0 shows as "root"; any other owner shows as, for example, "uid 1000".
    return owner == 0 ? std::string("root") : "uid " + std::to_string(owner);
}

} // namespace

// Facts are added in a fixed order: device, address, interrupt, DMA, modes, and last the access
// fact with an empty value. accessWithoutNode() and finish() write into facts.back(), so the
// access fact has to stay the last one pushed.
PortResult PortFindings::examine(unsigned number) const
{
    const std::string name = "parport" + std::to_string(number);
    const Port port{"/dev/" + name, "/proc/sys/dev/parport/" + name};
    PortResult result;
    result.block.title = "Parallelport " + name;

    int sysctlError = 0;
    // The kernel drives this port when its sysctl folder lists entries, or when listing it did not
    // fail. An empty listing that came with an error means no hardware is seen.
    if (!m_machine.list(port.sysctl, &sysctlError).empty() || sysctlError == 0)
        result.hardwareSeen = true;
    result.device = port.device;
    // The node status is kept in the result so that finish() and deniedFindings() can read its
    // mode and group later, after the claim.
    result.node = m_machine.status(port.device);
    nodeFact(result, port, result.node);
    addressFact(result, port);
    interruptFact(result, port);
    dmaAndModesFacts(result, port);
    result.block.facts.push_back({"Zugriff", {}});
    // A node whose status could not be read has its access explained now. Otherwise the access is
    // decided later by claimAll in PortCheck::run and then finish().
    if (result.node.error)
        accessWithoutNode(result, port);
    else
        result.claimWanted = true;
    return result;
}

// One of the kernel's files on the port, or none with the fact saying why.
std::optional<std::string> PortFindings::value(const Port &port, const char *file, std::string &fact) const
{
    // Reads the file from the port's sysctl folder. On a read error, or on text that is empty once
    // trimmed, it writes the reason into fact and returns nullopt; callers then return and leave
    // that reason as the shown value. Text that is present comes back untrimmed.
    const std::string path = port.sysctl + "/" + file;
    const FileText text = m_machine.read(path);
    if (text.error) {
        fact = "unbekannt (" + trouble(path, text.error) + ")";
        return std::nullopt;
    }
    if (trimmed(text.text).empty()) {
        fact = "unbekannt (" + path + " ist leer)";
        return std::nullopt;
    }
    return text.text;
}

void PortFindings::nodeFact(PortResult &result, const Port &port, const NodeStatus &node) const
{
    std::string text;
    if (node.error)
        text = trouble(port.device, node.error);
    else if (node.kind == NodeStatus::Kind::CharacterDevice)
        text = port.device + " (" + modeText(node.mode) + ", Besitzer " + ownerText(node.owner) + ", Gruppe " +
               m_facts.groupName(node.group) + ")";
    else
        text = port.device + " ist keine Gerätedatei";
    result.block.facts.push_back({"Gerät", text});
}

void PortFindings::addressFact(PortResult &result, const Port &port) const
{
    // This reference into the fact just added stays valid because nothing more is pushed into
    // facts before this method returns. value() fills it when the file is missing or empty.
    std::string &fact = result.block.facts.emplace_back(Fact{"Adresse", {}}).value;
    const auto text = value(port, "base-addr", fact);
    if (!text)
        return;
    // base-addr holds one or two words: the base in 1..0xFFFF and an optional second address in
    // 0..0xFFFF. A missing second word counts as 0, and three or more words are rejected. For
    // example, "888 1912" gives base 888 with extended registers at 1912, while "888" alone gives
    // base 888 with none known.
    const auto parts = words(*text);
    const auto base = parts.empty() ? std::nullopt : number(parts[0], 1, 0xFFFF);
    const auto high = parts.size() < 2 ? std::optional<long long>(0) : number(parts[1], 0, 0xFFFF);
    if (!base || !high || parts.size() > 2) {
        fact = "unbekannt (base-addr: " + inQuotes(*text) + ")";
        return;
    }
    // Only a well-formed base reaches the result; PortCheck passes it on to the system block.
    result.base = *base;
    fact = "0x" + hex(*base) + " (" + std::to_string(*base) + "), " +
           (*high ? "erweiterte Register 0x" + hex(*high) : std::string("keine erweiterten Register bekannt"));
}

void PortFindings::interruptFact(PortResult &result, const Port &port) const
{
    std::string &fact = result.block.facts.emplace_back(Fact{"Interrupt", {}}).value;
    const auto text = value(port, "irq", fact);
    if (!text)
        return;
    // The kernel's irq file is read in the range -1..4095. A value of -1 means the port has no
    // interrupt and adds a finding. Text outside the range, or text that is not a number, is shown
    // quoted as unknown.
    const auto irq = number(trimmed(*text), -1, 4095);
    if (!irq) {
        fact = "unbekannt (irq: " + inQuotes(*text) + ")";
    } else if (*irq >= 0) {
        fact = std::to_string(*irq);
    } else {
        fact = "keiner";
        Finding finding{"kein Interrupt: das Einlesen kann nicht auf eine Flanke an ACK (Pin 10) warten; "
                        "parport_pc bekommt einen mit irq=auto oder einer Nummer wie irq=7",
                        {}};
        // Commands are given only where modules can be loaded; otherwise the finding stands
        // without them.
        if (m_advice.modulesLoadable())
            finding.commands = {m_advice.intoFile("'options parport_pc irq=auto'", "/etc/modprobe.d/parport_pc.conf"),
                                m_advice.reload()};
        result.block.findings.push_back(std::move(finding));
    }
}

void PortFindings::dmaAndModesFacts(PortResult &result, const Port &port) const
{
    std::string &dmaFact = result.block.facts.emplace_back(Fact{"DMA", {}}).value;
    if (const auto text = value(port, "dma", dmaFact)) {
        // DMA -1 shows "keiner", 0..255 shows the channel (3 gives "Kanal 3"), and anything else
        // is shown quoted as unknown.
        const auto dma = number(trimmed(*text), -1, 255);
        dmaFact = !dma        ? "unbekannt (dma: " + inQuotes(*text) + ")"
                  : *dma < 0 ? std::string("keiner")
                             : "Kanal " + std::to_string(*dma);
    }
    std::string &modesFact = result.block.facts.emplace_back(Fact{"Betriebsarten", {}}).value;
    if (const auto text = value(port, "modes", modesFact))
        modesFact = modesInWords(*text);
}

void PortFindings::accessWithoutNode(PortResult &result, const Port &port) const
{
    // Writes into the access fact that examine() pushed last.
    std::string &fact = result.block.facts.back().value;
    auto &findings = result.block.findings;
    const NodeStatus &node = result.node;
    // ENOENT or ENOTDIR means there is no node at that path. The advice then depends on whether
    // the kernel loads modules at all, whether ppdev is loaded, or whether ppdev is loaded yet
    // udev made no node.
    if (node.error == ENOENT || node.error == ENOTDIR) {
        fact = "nicht möglich: kein Gerät " + port.device;
        if (m_facts.kernelLoadsNoModules())
            findings.push_back({"kein Gerät " + port.device +
                                    "; dieser Kernel lädt keine Module, ppdev müsste in ihn eingebaut sein",
                                {}});
        else if (!m_facts.loaded("ppdev"))
            findings.push_back({"kein Gerät " + port.device + ": der Treiber ppdev ist nicht geladen",
                                {m_advice.asRoot("modprobe ppdev"),
                                 m_advice.intoFile("ppdev", "/etc/modules-load.d/ppdev.conf")}});
        else
            findings.push_back({"kein Gerät " + port.device + ", obwohl ppdev geladen ist",
                                {m_advice.asRoot("udevadm trigger --subsystem-match=ppdev")}});
        return;
    }
    // Any other error from looking at the node is shown with its text, and the advice is to remove
    // the entry and reload.
    fact = "nicht möglich: " + trouble(port.device, node.error);
    findings.push_back({port.device + " lässt sich nicht ansehen: " + os::errorText(node.error),
                        {m_advice.thenReload(m_advice.asRoot("rm " + port.device))}});
}

void PortFindings::finish(PortResult &result, const ClaimOutcome &claim)
{
    // result.device is "/dev/parportN", so substr(5) drops "/dev/" and leaves "parportN" for the
    // sysctl path.
    const Port port{result.device, "/proc/sys/dev/parport/" + result.device.substr(5)};
    const NodeStatus &node = result.node;
    std::string &fact = result.block.facts.back().value;
    auto &findings = result.block.findings;
    const std::string removal = m_advice.thenReload(m_advice.asRoot("rm " + port.device));
    const int error = claim.error;
    using Step = ClaimOutcome::Step;
    // The branch order matters. ENXIO at the open step means no port stands behind the node, while
    // ENXIO at a later step counts as busy. EACCES and EPERM are read as a denial only at open.
    if (claim.step == Step::Claimed) {
        fact = "benutzbar (geöffnet, belegt und wieder freigegeben)";
        result.usable = true;
    } else if (claim.step == Step::NotADevice) {
        fact = "nicht möglich: keine Gerätedatei";
        findings.push_back(
            {port.device + " ist keine Gerätedatei, sondern eine gewöhnliche Datei oder etwas anderes", {removal}});
    } else if (claim.step == Step::TimedOut) {
        fact = "nicht möglich: keine Antwort";
        findings.push_back({port.device + " antwortet nicht: Öffnen und Belegen dauerten länger als " +
                                std::to_string(m_machine.claimLimit().count()) + " ms",
                            {m_advice.asRoot("fuser -v " + port.device)}});
    } else if (claim.step == Step::NotTried) {
        // The check as a whole is bounded in time, however many ports there are.
        fact = "nicht geprüft: die Zeit der Prüfung ist um";
    } else if (claim.step == Step::NoChild) {
        fact = "nicht geprüft: " + os::errorText(error);
    } else if (claim.step == Step::Open && (error == EACCES || error == EPERM)) {
        fact = "verweigert";
        deniedFindings(result, port, node);
    } else if (claim.step == Step::Open && (error == ENXIO || error == ENODEV)) {
        fact = "nicht möglich: kein Port hinter " + port.device;
        Finding finding{port.device + " hat keinen Port dahinter (" + os::errorName(error) + ")", {}};
        if (m_advice.modulesLoadable())
            finding.commands = {m_advice.reload()};
        findings.push_back(std::move(finding));
    } else if (claim.step != Step::Open && (error == ENXIO || error == EBUSY || error == EAGAIN)) {
        fact = "belegt";
        busyFindings(result, port);
    } else if (claim.step != Step::Open && (error == ENOTTY || error == EINVAL)) {
        fact = "nicht möglich: kein Parallelport";
        findings.push_back(
            {port.device + " ist kein Parallelport von ppdev (" + os::errorName(error) + ")", {removal}});
    } else {
        fact = "nicht möglich: " + os::errorText(error);
        findings.push_back({port.device + ": " + os::errorText(error), {}});
    }
}

void PortFindings::deniedFindings(PortResult &result, const Port &port, const NodeStatus &node) const
{
    auto &findings = result.block.findings;
    const std::string user = m_facts.userName();
    const std::string group = m_facts.groupName(node.group);
    // Mask 060 picks the group's read and write bits. For example, mode 0660 gives true and 0640
    // gives false.
    const bool groupMayUse = (node.mode & 060) == 060;
    // The device is handed to lp also where its group has no name, or is group 0, even when the
    // bits allow group access.
    if (!groupMayUse || !m_facts.groupNamed(node.group) || node.group == 0) {
        // No group may use the device (as where no udev rule gave it to lp):
        // give it to lp for now, and by a rule for every boot.
        findings.push_back({port.device + " gehört der Gruppe " + group + " mit den Rechten " + octal(node.mode) +
                                "; die Gruppe lp soll es lesen und schreiben dürfen",
                            {m_advice.asRoot("chgrp lp " + port.device) + " && " +
                                 m_advice.asRoot("chmod 0660 " + port.device),
                             m_advice.intoFile("'SUBSYSTEM==\"ppdev\", GROUP=\"lp\", MODE=\"0660\"'",
                                               "/etc/udev/rules.d/60-parport.rules")}});
    }
    // A named-by-id, non-root group with read and write is the group the user needs; otherwise the
    // advice targets lp. For example, mode 0660 with group 7 targets group 7.
    const bool ownGroup = groupMayUse && node.group != 0;
    const std::string target = ownGroup ? group : std::string("lp");
    const MachineFacts::Group *found = ownGroup ? m_facts.group(node.group) : m_facts.group("lp");
    // There are three cases. If the user is listed in /etc/group but the session lacks the group,
    // a new login or newgrp is advised. If the session already has the group, the denial comes
    // from elsewhere. Otherwise the user has to be added to the group.
    if (found != nullptr && m_facts.listedIn(*found) && !m_facts.sessionHas(found->id)) {
        findings.push_back({user + " steht in /etc/group in der Gruppe " + target +
                                ", diese Sitzung hat die Gruppe aber noch nicht: ab- und wieder anmelden "
                                "(für diese Shell allein reicht der Befehl)",
                            {"newgrp " + shellWord(target)}});
        // PortCheck::run passes this flag on to SystemFindings::examine, which then skips its own
        // lp membership finding so that it is not told twice.
        result.membershipTold = true;
    } else if (found != nullptr && m_facts.sessionHas(found->id)) {
        findings.push_back({"die Sitzung hat die Gruppe " + target +
                                ", und doch wird der Zugriff verweigert (eine Regel der Sicherheitsmodule?)",
                            {"ls -l " + port.device}});
    } else {
        findings.push_back({user + " ist nicht in der Gruppe " + target + "; nach dem Aufnehmen ab- und wieder anmelden",
                            {m_advice.asRoot("usermod -aG " + shellWord(target) + " " + m_facts.userWord())}});
    }
}

void PortFindings::busyFindings(PortResult &result, const Port &port)
{
    auto &findings = result.block.findings;
    // The drivers registered on the port are folders under devices/; the
    // printer driver registers as "lp".
    const std::vector<std::string> registered = m_machine.list(port.sysctl + "/devices");
    // The printer driver counts as holding the port when "lp" is registered under devices/. It
    // also counts when that folder lists nothing and the lp module is loaded.
    const bool printerDriver = std::find(registered.begin(), registered.end(), "lp") != registered.end() ||
                               (registered.empty() && m_facts.loaded("lp"));
    if (printerDriver)
        findings.push_back({"der Druckertreiber lp hält den Port; beim nächsten Start lädt das System ihn wieder, "
                            "wo /etc/modules oder /etc/modules-load.d/ ihn nennen",
                            {m_advice.asRoot("modprobe -r lp")}});
    // Each process that DeviceHolders finds with the device open gets its own finding and a kill
    // command for its PID.
    const auto &holders = m_holders.of(port.device);
    for (const DeviceHolders::Holder &holder : holders)
        findings.push_back({"das Programm " + holder.program + " (PID " + holder.pid + ") hat " + port.device + " offen",
                            {"kill " + holder.pid}});
    // Where neither the driver nor a process was named, a general finding is given. When hidden()
    // is true, a note explains that this user cannot see every process's files.
    if (!printerDriver && holders.empty())
        findings.push_back({std::string("ein anderes Programm hält den Port") +
                                (m_holders.hidden() ? "; dieser Benutzer sieht nicht die Dateien aller Prozesse" : ""),
                            {m_advice.asRoot("fuser -v " + port.device)}});
}

} // namespace check
