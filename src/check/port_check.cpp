// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The findings of the port check and the commands that mend them.
#include "check/port_check.h"

#include "check/kernel_text.h"
#include "os/error_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace check {

namespace {

constexpr std::array kModules{"parport", "parport_pc", "ppdev", "lp"};

const std::string kReload = "sudo modprobe -r ppdev parport_pc && sudo modprobe parport_pc && sudo modprobe ppdev";

} // namespace

std::string PortCheck::trouble(const std::string &path, int error) const
{
    // The reader refuses a FIFO or device in a file's place with EINVAL.
    if (error == EINVAL)
        return path + ": keine gewöhnliche Datei (EINVAL)";
    return path + ": " + os::errorText(error);
}

bool PortCheck::loaded(const std::string &module) const
{
    return m_modules && m_modules->count(module) > 0;
}

std::string PortCheck::groupName(unsigned id) const
{
    for (const auto &[name, group] : m_groups)
        if (group.id == id)
            return name;
    return std::to_string(id);
}

std::string PortCheck::userName() const
{
    return m_identity.name.empty() ? "$USER" : m_identity.name;
}

bool PortCheck::listedIn(const std::string &group) const
{
    const auto found = m_groups.find(group);
    if (found == m_groups.end() || m_identity.name.empty())
        return false;
    return std::find(found->second.members.begin(), found->second.members.end(), m_identity.name) !=
               found->second.members.end() ||
           (m_identity.inPasswd && m_identity.passwdGroup == found->second.id);
}

bool PortCheck::sessionHas(unsigned group) const
{
    return m_identity.group == group || m_identity.groups.count(group) > 0;
}

void PortCheck::readModules()
{
    const FileText file = m_machine.read("/proc/modules");
    if (file.error) {
        m_modulesTrouble = trouble("/proc/modules", file.error);
        return;
    }
    m_modules.emplace();
    for (const std::string &line : split(file.text, '\n'))
        if (const auto parts = words(line); !parts.empty())
            m_modules->insert(parts.front());
}

void PortCheck::readIdentity()
{
    const FileText status = m_machine.read("/proc/self/status");
    if (status.error) {
        m_identityTrouble = trouble("/proc/self/status", status.error);
        return;
    }
    bool user = false;
    bool group = false;
    for (const std::string &line : split(status.text, '\n')) {
        const auto parts = words(line);
        if (parts.empty())
            continue;
        // The effective ids decide what the process may open.
        if (parts[0] == "Uid:" && parts.size() > 2)
            if (const auto id = number(parts[2], 0, 0xFFFFFFFE)) {
                m_identity.user = static_cast<unsigned>(*id);
                user = true;
            }
        if (parts[0] == "Gid:" && parts.size() > 2)
            if (const auto id = number(parts[2], 0, 0xFFFFFFFE)) {
                m_identity.group = static_cast<unsigned>(*id);
                group = true;
            }
        if (parts[0] == "Groups:")
            for (std::size_t i = 1; i < parts.size(); ++i)
                if (const auto id = number(parts[i], 0, 0xFFFFFFFE))
                    m_identity.groups.insert(static_cast<unsigned>(*id));
    }
    if (!user || !group) {
        m_identityTrouble = "/proc/self/status: keine Uid- oder Gid-Zeile";
        return;
    }
    m_identity.known = true;
    const FileText passwd = m_machine.read("/etc/passwd");
    for (const std::string &line : split(passwd.text, '\n')) {
        const auto fields = split(line, ':');
        if (fields.size() < 4 || number(fields[2], 0, 0xFFFFFFFE) != static_cast<long long>(m_identity.user))
            continue;
        m_identity.name = fields[0];
        if (const auto id = number(fields[3], 0, 0xFFFFFFFE)) {
            m_identity.passwdGroup = static_cast<unsigned>(*id);
            m_identity.inPasswd = true;
        }
        break;
    }
}

void PortCheck::readGroups()
{
    const FileText file = m_machine.read("/etc/group");
    if (file.error) {
        m_groupsTrouble = trouble("/etc/group", file.error);
        return;
    }
    for (const std::string &line : split(file.text, '\n')) {
        const auto fields = split(line, ':');
        if (fields.size() < 4 || fields[0].empty())
            continue;
        const auto id = number(fields[2], 0, 0xFFFFFFFE);
        if (!id)
            continue;
        Group group{static_cast<unsigned>(*id), {}};
        for (const std::string &member : split(fields[3], ','))
            if (const std::string name = trimmed(member); !name.empty())
                group.members.push_back(name);
        m_groups.emplace(fields[0], std::move(group));
    }
}

std::vector<unsigned> PortCheck::portNumbers()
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
    m_report = {};
    readModules();
    readIdentity();
    readGroups();
    const std::vector<unsigned> numbers = portNumbers();
    for (const unsigned number : numbers)
        m_report.ports.push_back(portBlock(number));
    systemBlock(!numbers.empty());
    return std::move(m_report);
}

Block PortCheck::portBlock(unsigned portNumber)
{
    const std::string name = "parport" + std::to_string(portNumber);
    const std::string device = "/dev/" + name;
    const std::string sysctl = "/proc/sys/dev/parport/" + name;
    Block block{"Parallelport " + name, {}, {}};

    // Where the kernel drives the port: its addresses, interrupt, DMA, modes.
    int sysctlError = 0;
    if (!m_machine.list(sysctl, &sysctlError).empty() || sysctlError == 0)
        m_report.portHardwareSeen = true;
    const auto value = [&](const std::string &file) -> std::optional<std::string> {
        const FileText text = m_machine.read(sysctl + "/" + file);
        if (text.error) {
            block.facts.back().value = "unbekannt (" + trouble(sysctl + "/" + file, text.error) + ")";
            return std::nullopt;
        }
        if (trimmed(text.text).empty()) {
            block.facts.back().value = "unbekannt (" + sysctl + "/" + file + " ist leer)";
            return std::nullopt;
        }
        return text.text;
    };

    const NodeStatus node = m_machine.status(device);
    std::string nodeText;
    if (node.error)
        nodeText = trouble(device, node.error);
    else if (node.kind == NodeStatus::Kind::CharacterDevice)
        nodeText = device + " (" + modeText(node.mode) + ", Besitzer " +
                   (node.owner == 0 ? std::string("root") : "uid " + std::to_string(node.owner)) + ", Gruppe " +
                   groupName(node.group) + ")";
    else
        nodeText = device + " ist keine Gerätedatei";
    block.facts.push_back({"Gerät", nodeText});

    block.facts.push_back({"Adresse", {}});
    if (const auto text = value("base-addr")) {
        const auto parts = words(*text);
        const auto base = parts.empty() ? std::nullopt : number(parts[0], 1, 0xFFFF);
        const auto high = parts.size() < 2 ? std::optional<long long>(0) : number(parts[1], 0, 0xFFFF);
        if (!base || !high || parts.size() > 2) {
            block.facts.back().value = "unbekannt (base-addr: " + inQuotes(*text) + ")";
        } else {
            m_bases.insert(*base);
            block.facts.back().value = "0x" + hex(*base) + " (" + std::to_string(*base) + "), " +
                                       (*high ? "erweiterte Register 0x" + hex(*high)
                                              : std::string("keine erweiterten Register bekannt"));
        }
    }

    block.facts.push_back({"Interrupt", {}});
    if (const auto text = value("irq")) {
        const auto irq = number(trimmed(*text), -1, 4095);
        if (!irq) {
            block.facts.back().value = "unbekannt (irq: " + inQuotes(*text) + ")";
        } else if (*irq < 0) {
            block.facts.back().value = "keiner";
            block.findings.push_back(
                {"kein Interrupt: das Einlesen kann nicht auf eine Flanke an ACK (Pin 10) warten; "
                 "parport_pc bekommt einen mit irq=auto oder einer Nummer wie irq=7",
                 {"echo 'options parport_pc irq=auto' | sudo tee /etc/modprobe.d/parport_pc.conf", kReload}});
        } else {
            block.facts.back().value = std::to_string(*irq);
        }
    }

    block.facts.push_back({"DMA", {}});
    if (const auto text = value("dma")) {
        const auto dma = number(trimmed(*text), -1, 255);
        block.facts.back().value = !dma ? "unbekannt (dma: " + inQuotes(*text) + ")"
                                   : *dma < 0 ? std::string("keiner")
                                              : "Kanal " + std::to_string(*dma);
    }

    block.facts.push_back({"Betriebsarten", {}});
    if (const auto text = value("modes"))
        block.facts.back().value = modesInWords(*text);

    // The device: open it and claim it as the tool would.
    block.facts.push_back({"Zugriff", {}});
    std::string &access = block.facts.back().value;
    if (node.error == ENOENT || node.error == ENOTDIR) {
        access = "nicht möglich: kein Gerät " + device;
        if (!loaded("ppdev"))
            block.findings.push_back({"kein Gerät " + device + ": der Treiber ppdev ist nicht geladen",
                                      {"sudo modprobe ppdev",
                                       "echo ppdev | sudo tee /etc/modules-load.d/ppdev.conf"}});
        else
            block.findings.push_back({"kein Gerät " + device + ", obwohl ppdev geladen ist",
                                      {"sudo udevadm trigger --subsystem-match=ppdev"}});
        return block;
    }
    if (node.error) {
        access = "nicht möglich: " + trouble(device, node.error);
        block.findings.push_back({device + " lässt sich nicht ansehen: " + os::errorText(node.error),
                                  {"sudo rm " + device + " && " + kReload}});
        return block;
    }

    const ClaimOutcome claim = m_machine.claim(device);
    switch (claim.step) {
    case ClaimOutcome::Step::Claimed:
        access = "benutzbar (geöffnet, belegt und wieder freigegeben)";
        m_report.usableDevices.push_back(device);
        return block;
    case ClaimOutcome::Step::NotADevice:
        access = "nicht möglich: keine Gerätedatei";
        block.findings.push_back({device + " ist keine Gerätedatei, sondern eine gewöhnliche Datei oder etwas anderes",
                                  {"sudo rm " + device + " && " + kReload}});
        return block;
    case ClaimOutcome::Step::TimedOut:
        access = "nicht möglich: keine Antwort";
        block.findings.push_back({device + " antwortet nicht: Öffnen und Belegen dauerten länger als " +
                                      std::to_string(m_machine.claimLimit().count()) + " ms",
                                  {"sudo fuser -v " + device}});
        return block;
    case ClaimOutcome::Step::NoChild:
        access = "nicht geprüft: " + os::errorText(claim.error);
        return block;
    case ClaimOutcome::Step::Open:
        if (claim.error == EACCES || claim.error == EPERM) {
            access = "verweigert";
            accessFindings(block, device, node);
            return block;
        }
        if (claim.error == ENXIO || claim.error == ENODEV) {
            access = "nicht möglich: kein Port hinter " + device;
            block.findings.push_back({device + " hat keinen Port dahinter (" + os::errorName(claim.error) + ")", {kReload}});
            return block;
        }
        break;
    case ClaimOutcome::Step::Exclusive:
    case ClaimOutcome::Step::Claim:
        if (claim.error == ENXIO || claim.error == EBUSY || claim.error == EAGAIN) {
            access = "belegt";
            busyFindings(block, device, sysctl);
            return block;
        }
        if (claim.error == ENOTTY || claim.error == EINVAL) {
            access = "nicht möglich: kein Parallelport";
            block.findings.push_back({device + " ist kein Parallelport von ppdev (" + os::errorName(claim.error) + ")",
                                      {"sudo rm " + device + " && " + kReload}});
            return block;
        }
        break;
    }
    access = "nicht möglich: " + os::errorText(claim.error);
    block.findings.push_back({device + ": " + os::errorText(claim.error), {}});
    return block;
}

void PortCheck::accessFindings(Block &block, const std::string &device, const NodeStatus &node)
{
    const std::string user = userName();
    const std::string group = groupName(node.group);
    const bool groupMayUse = (node.mode & 060) == 060;
    if (!groupMayUse || group == std::to_string(node.group) || node.group == 0) {
        // No group may use the device (as where no udev rule gave it to lp):
        // give it to lp for now, and by a rule for every boot.
        block.findings.push_back(
            {device + " gehört der Gruppe " + group + " mit den Rechten " + octal(node.mode) +
                 "; die Gruppe lp soll es lesen und schreiben dürfen",
             {"sudo chgrp lp " + device + " && sudo chmod 0660 " + device,
              "echo 'SUBSYSTEM==\"ppdev\", GROUP=\"lp\", MODE=\"0660\"' | sudo tee /etc/udev/rules.d/60-parport.rules"}});
    }
    const std::string target = groupMayUse && node.group != 0 ? group : std::string("lp");
    const auto found = m_groups.find(target);
    if (found != m_groups.end() && listedIn(target) && !sessionHas(found->second.id)) {
        block.findings.push_back({user + " steht in /etc/group in der Gruppe " + target +
                                      ", diese Sitzung hat die Gruppe aber noch nicht: ab- und wieder anmelden "
                                      "(für diese Shell allein reicht der Befehl)",
                                  {"newgrp " + target}});
        m_membershipTold = true;
    } else if (found != m_groups.end() && sessionHas(found->second.id)) {
        block.findings.push_back({"die Sitzung hat die Gruppe " + target + ", und doch wird der Zugriff verweigert "
                                  "(eine Regel der Sicherheitsmodule?)",
                                  {"ls -l " + device}});
    } else {
        block.findings.push_back({user + " ist nicht in der Gruppe " + target + "; nach dem Aufnehmen ab- und wieder anmelden",
                                  {"sudo usermod -aG " + target + " " + user}});
    }
}

void PortCheck::busyFindings(Block &block, const std::string &device, const std::string &sysctl)
{
    // The drivers registered on the port are folders under devices/; the
    // printer driver registers as "lp".
    const std::vector<std::string> registered = m_machine.list(sysctl + "/devices");
    const bool printerDriver = std::find(registered.begin(), registered.end(), "lp") != registered.end() ||
                               (registered.empty() && loaded("lp"));
    if (printerDriver)
        block.findings.push_back({"der Druckertreiber lp hält den Port; beim nächsten Start lädt das System ihn wieder, "
                                  "wo /etc/modules oder /etc/modules-load.d/ ihn nennen",
                                  {"sudo modprobe -r lp"}});

    // A program holding the device, where /proc shows its descriptors.
    bool hidden = false;
    bool named = false;
    for (const std::string &entry : m_machine.list("/proc")) {
        if (!number(entry, 1, 0x7FFFFFFF))
            continue;
        int error = 0;
        const std::vector<std::string> descriptors = m_machine.list("/proc/" + entry + "/fd", &error);
        if (error == EACCES || error == EPERM)
            hidden = true;
        for (const std::string &descriptor : descriptors) {
            if (m_machine.link("/proc/" + entry + "/fd/" + descriptor) != device)
                continue;
            std::string program = trimmed(m_machine.read("/proc/" + entry + "/comm").text);
            if (program.empty())
                program = "ein Programm";
            block.findings.push_back({"das Programm " + program + " (PID " + entry + ") hat " + device + " offen",
                                      {"kill " + entry}});
            named = true;
            break;
        }
    }
    if (!printerDriver && !named)
        block.findings.push_back({std::string("ein anderes Programm hält den Port") +
                                      (hidden ? "; dieser Benutzer sieht nicht die Dateien aller Prozesse" : ""),
                                  {"sudo fuser -v " + device}});
}

void PortCheck::systemBlock(bool portsFound)
{
    Block &block = m_report.system;
    block.title = "System";

    std::string modules;
    if (m_modules) {
        std::string present;
        std::string absent;
        for (const char *module : kModules) {
            std::string &list = loaded(module) ? present : absent;
            list += (list.empty() ? "" : ", ") + std::string(module);
        }
        modules = (present.empty() ? "" : "geladen: " + present) +
                  (present.empty() || absent.empty() ? "" : "; ") + (absent.empty() ? "" : "nicht geladen: " + absent);
    } else {
        modules = "unbekannt (" + m_modulesTrouble + ")";
    }
    block.facts.push_back({"Module", modules});

    if (m_identity.known) {
        std::string groups;
        std::set<unsigned> all = m_identity.groups;
        all.insert(m_identity.group);
        for (const unsigned id : all)
            groups += (groups.empty() ? "" : ", ") + groupName(id);
        block.facts.push_back({"Benutzer", userName() + " (uid " + std::to_string(m_identity.user) + "), Gruppen: " + groups});
    } else {
        block.facts.push_back({"Benutzer", "unbekannt (" + m_identityTrouble + ")"});
    }
    if (!m_groupsTrouble.empty())
        block.facts.push_back({"Gruppen", "unbekannt (" + m_groupsTrouble + ")"});

    if (!m_membershipTold && m_identity.known) {
        const auto lp = m_groups.find("lp");
        if (lp != m_groups.end() && listedIn("lp") && !sessionHas(lp->second.id))
            block.findings.push_back({userName() + " steht in /etc/group in der Gruppe lp, diese Sitzung hat die "
                                                   "Gruppe aber noch nicht: ab- und wieder anmelden "
                                                   "(für diese Shell allein reicht der Befehl)",
                                      {"newgrp lp"}});
    }

    controllerFindings(block);
    usbFindings(block);

    if (!portsFound && block.findings.empty()) {
        block.findings.push_back({"kein Parallelport gefunden" +
                                      std::string(loaded("parport_pc") ? ""
                                                                       : "; parport_pc sucht die Ports der Hauptplatine"),
                                  loaded("parport_pc") ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"sudo modprobe parport_pc", "sudo modprobe ppdev"}});
    }
}

bool PortCheck::driven(const std::string &pnpFolder) const
{
    // parport_pc given io= drives the port without taking the firmware's
    // entry; a port at the entry's first I/O range is that one.
    for (const std::string &line : split(m_machine.read(pnpFolder + "/resources").text, '\n')) {
        const auto parts = words(line);
        if (parts.size() < 2 || parts[0] != "io")
            continue;
        const std::string start = parts[1].substr(0, parts[1].find('-'));
        long long value = 0;
        if (start.rfind("0x", 0) == 0 &&
            std::from_chars(start.data() + 2, start.data() + start.size(), value, 16).ec == std::errc())
            return m_bases.count(value) > 0;
        break;
    }
    return false;
}

void PortCheck::controllerFindings(Block &block)
{
    // A port of the main board that the firmware lists but no driver took.
    for (const std::string &entry : m_machine.list("/sys/bus/pnp/devices")) {
        const std::string folder = "/sys/bus/pnp/devices/" + entry;
        const auto ids = words(m_machine.read(folder + "/id").text);
        const bool parallel = std::any_of(ids.begin(), ids.end(), [](const std::string &id) {
            return id == "PNP0400" || id == "PNP0401";
        });
        if (!parallel || !m_machine.link(folder + "/driver").empty() || driven(folder))
            continue;
        m_report.portHardwareSeen = true;
        block.findings.push_back({"ein Parallelport der Hauptplatine (" + entry + ") hat keinen Treiber",
                                  {"sudo modprobe parport_pc", "sudo modprobe ppdev"}});
    }

    // PCI functions by slot, to tell a card of serial and parallel ports.
    struct Function {
        std::string address;
        std::string slot;
        long long klass = -1;
        bool bound = false;
    };
    std::vector<Function> functions;
    for (const std::string &entry : m_machine.list("/sys/bus/pci/devices")) {
        const std::string folder = "/sys/bus/pci/devices/" + entry;
        Function function{entry, entry.substr(0, entry.rfind('.')), -1,
                          !m_machine.link(folder + "/driver").empty()};
        const std::string klass = trimmed(m_machine.read(folder + "/class").text);
        if (klass.rfind("0x", 0) == 0 && klass.size() == 8)
            if (long long value = 0; std::from_chars(klass.data() + 2, klass.data() + 8, value, 16).ec == std::errc())
                function.klass = value >> 8;
        functions.push_back(std::move(function));
    }
    for (const Function &function : functions) {
        if (function.klass != 0x0701 || function.bound)
            continue;
        m_report.portHardwareSeen = true;
        const std::string folder = "/sys/bus/pci/devices/" + function.address;
        const auto id = [&](const char *file) -> std::optional<std::string> {
            const std::string text = trimmed(m_machine.read(folder + "/" + file).text);
            if (text.rfind("0x", 0) != 0 || text.size() != 6)
                return std::nullopt;
            if (long long value = 0;
                std::from_chars(text.data() + 2, text.data() + 6, value, 16).ec != std::errc())
                return std::nullopt;
            return text.substr(2);
        };
        const auto vendor = id("vendor");
        const auto device = id("device");
        const bool combined = std::any_of(functions.begin(), functions.end(), [&function](const Function &other) {
            return other.slot == function.slot && other.klass == 0x0700;
        });
        if (combined) {
            block.findings.push_back({"die PCI-Karte " + function.address +
                                          " hat serielle und parallele Anschlüsse, ihr Parallelport keinen Treiber; "
                                          "solche Karten treibt parport_serial",
                                      {"sudo modprobe parport_serial", "sudo modprobe ppdev"}});
        } else if (vendor && device) {
            block.findings.push_back({"die PCI-Karte " + function.address + " (Parallelport, Hersteller " + *vendor +
                                          ", Gerät " + *device + ") hat keinen Treiber",
                                      {"sudo modprobe parport_pc",
                                       "echo " + *vendor + " " + *device + " | sudo tee /sys/bus/pci/drivers/parport_pc/new_id",
                                       "sudo modprobe ppdev"}});
        } else {
            block.findings.push_back({"die PCI-Karte " + function.address +
                                          " (Parallelport) hat keinen Treiber; ihre Kennung (vendor, device) ist nicht lesbar",
                                      {"sudo modprobe parport_pc"}});
        }
    }
}

void PortCheck::usbFindings(Block &block)
{
    std::set<unsigned> adapters;
    for (const char *folder : {"/dev/usb", "/sys/class/usbmisc"})
        for (const std::string &name : m_machine.list(folder))
            if (const auto found = numbered(name, "lp"))
                adapters.insert(*found);
    for (const unsigned number : adapters) {
        const std::string name = "lp" + std::to_string(number);
        std::string product = trimmed(m_machine.read("/sys/class/usbmisc/" + name + "/device/../product").text);
        block.findings.push_back(
            {"/dev/usb/" + name + (product.empty() ? "" : " (" + oneLine(product) + ")") +
                 " ist ein USB-Druckeradapter (Treiber usblp): er gibt Bytes als Druckdaten mit Handshake aus, "
                 "hat keine Register und kann keine einzelne Leitung schalten; Velkan kann ihn nicht als Port benutzen",
             {}});
    }
}

} // namespace check
