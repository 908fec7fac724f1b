// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Ports without a driver, and USB printer adapters.
#include "check/controller_findings.h"

#include "check/kernel_text.h"
#include "check/shown_text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace check {

namespace {

// PCI base class 0x07 with subclass 0x01 (parallel) or 0x00 (serial), the programming interface
// byte left out.
constexpr long long kParallelClass = 0x0701;
constexpr long long kSerialClass = 0x0700;

// A PCI function and what slot it sits in, to tell a card of serial and
// parallel ports.
struct Function {
    std::string address;
    // The address up to its last '.', so functions of one card share it: "0000:03:00.1" gives
    // "0000:03:00".
    std::string slot;
    // Stays -1 where the class file is missing or unreadable, so such a function matches neither
    // class.
    long long klass = -1;
    bool bound = false;
};

std::vector<Function> pciFunctions(const MachineReader &machine)
{
    std::vector<Function> functions;
    for (const std::string &entry : machine.list("/sys/bus/pci/devices")) {
        const std::string folder = "/sys/bus/pci/devices/" + entry;
        Function function{entry, entry.substr(0, entry.rfind('.')), -1, !machine.link(folder + "/driver").empty()};
        const std::string klass = trimmed(machine.read(folder + "/class").text);
        // The class file reads like "0x070100"; shifting right by 8 drops the interface byte and
        // leaves 0x0701.
        if (klass.rfind("0x", 0) == 0 && klass.size() == 8)
            if (long long value = 0; std::from_chars(klass.data() + 2, klass.data() + 8, value, 16).ec == std::errc())
                function.klass = value >> 8;
        functions.push_back(std::move(function));
    }
    return functions;
}

// A vendor or device id of four hexadecimal digits, without "0x".
std::optional<std::string> pciId(const MachineReader &machine, const std::string &folder, const char *file)
{
    const std::string text = trimmed(machine.read(folder + "/" + file).text);
    // Exactly "0x" and four digits, as "0x1415" gives "1415"; anything else gives nullopt.
    if (text.rfind("0x", 0) != 0 || text.size() != 6)
        return std::nullopt;
    if (long long value = 0; std::from_chars(text.data() + 2, text.data() + 6, value, 16).ec != std::errc())
        return std::nullopt;
    return text.substr(2);
}

} // namespace

bool ControllerFindings::addTo(Block &block) const
{
    // Both scans run into locals first, so "board || cards" cannot skip the PCI scan's findings.
    // USB adapters add findings but never count as hardware that could become a port.
    const bool board = boardPorts(block);
    const bool cards = pciCards(block);
    usbAdapters(block);
    return board || cards;
}

bool ControllerFindings::boardPorts(Block &block) const
{
    bool seen = false;
    for (const std::string &entry : m_machine.list("/sys/bus/pnp/devices")) {
        const std::string folder = "/sys/bus/pnp/devices/" + entry;
        const auto ids = words(m_machine.read(folder + "/id").text);
        const bool parallel = std::any_of(ids.begin(), ids.end(), [](const std::string &id) {
            return id == "PNP0400" || id == "PNP0401";
        });
        // Skipped where the entry names no parallel port, a driver is bound, or parport_pc drives
        // its address without binding.
        if (!parallel || !m_machine.link(folder + "/driver").empty() || driven(folder))
            continue;
        seen = true;
        block.findings.push_back({"ein Parallelport der Hauptplatine (" + shown(entry) + ") hat keinen Treiber" +
                                      (m_advice.modulesLoadable() ? "" : "; dieser Kernel lädt keine Module"),
                                  m_advice.load({"parport_pc", "ppdev"})});
    }
    return seen;
}

bool ControllerFindings::driven(const std::string &pnpFolder) const
{
    // parport_pc given io= drives the port without taking the firmware's
    // entry; a port at the entry's first I/O range is that one.
    for (const std::string &line : split(m_machine.read(pnpFolder + "/resources").text, '\n')) {
        const auto parts = words(line);
        // Only the first "io" line counts: a line like "io 0x378-0x37f" gives the start "0x378",
        // which is looked up among the driven bases.
        if (parts.size() < 2 || parts[0] != "io")
            continue;
        const std::string start = parts[1].substr(0, parts[1].find('-'));
        long long value = 0;
        if (start.rfind("0x", 0) == 0 &&
            std::from_chars(start.data() + 2, start.data() + start.size(), value, 16).ec == std::errc())
            return m_bases.count(value) > 0;
        // A first io range that does not parse ends the search as not driven.
        break;
    }
    return false;
}

bool ControllerFindings::pciCards(Block &block) const
{
    const std::vector<Function> functions = pciFunctions(m_machine);
    const std::string noModules = m_advice.modulesLoadable() ? "" : "; dieser Kernel lädt keine Module";
    bool seen = false;
    for (const Function &function : functions) {
        // Only parallel functions with no driver bound become findings.
        if (function.klass != kParallelClass || function.bound)
            continue;
        seen = true;
        const std::string folder = "/sys/bus/pci/devices/" + function.address;
        const std::string card = "die PCI-Karte " + shown(function.address);
        const auto vendor = pciId(m_machine, folder, "vendor");
        const auto device = pciId(m_machine, folder, "device");
        // A serial function in the same slot marks a card with both kinds of port, which needs
        // parport_serial rather than parport_pc.
        const bool combined = std::any_of(functions.begin(), functions.end(), [&function](const Function &other) {
            return other.slot == function.slot && other.klass == kSerialClass;
        });
        if (combined) {
            block.findings.push_back({card + " hat serielle und parallele Anschlüsse, ihr Parallelport keinen Treiber; "
                                             "solche Karten treibt parport_serial" + noModules,
                                      m_advice.load({"parport_serial", "ppdev"})});
        } else if (vendor && device) {
            std::vector<std::string> commands = m_advice.load({"parport_pc"});
            if (m_advice.modulesLoadable()) {
                // Writing "vendor device" into parport_pc's new_id asks the driver to take this
                // id; ppdev then loads after it.
                commands.push_back(m_advice.intoFile(*vendor + " " + *device, "/sys/bus/pci/drivers/parport_pc/new_id"));
                commands.push_back(m_advice.asRoot("modprobe ppdev"));
            }
            block.findings.push_back({card + " (Parallelport, Hersteller " + *vendor + ", Gerät " + *device +
                                          ") hat keinen Treiber" + noModules,
                                      commands});
        } else {
            // Without readable ids no new_id line can be written, so only the load is offered.
            block.findings.push_back({card + " (Parallelport) hat keinen Treiber; ihre Kennung (vendor, device) ist "
                                             "nicht lesbar" + noModules,
                                      m_advice.load({"parport_pc"})});
        }
    }
    return seen;
}

void ControllerFindings::usbAdapters(Block &block) const
{
    // A set, so an lpN seen in both folders is reported once, in number order.
    std::set<unsigned> adapters;
    for (const char *folder : {"/dev/usb", "/sys/class/usbmisc"})
        for (const std::string &name : m_machine.list(folder))
            if (const auto found = numbered(name, "lp"))
                adapters.insert(*found);
    for (const unsigned number : adapters) {
        const std::string name = "lp" + std::to_string(number);
        // The product name of the USB device above the lp node; where it is empty the finding
        // leaves the parentheses out.
        const std::string product = trimmed(m_machine.read("/sys/class/usbmisc/" + name + "/device/../product").text);
        block.findings.push_back(
            {"/dev/usb/" + name + (product.empty() ? "" : " (" + oneLine(product) + ")") +
                 " ist ein USB-Druckeradapter (Treiber usblp): er gibt Bytes als Druckdaten mit Handshake aus, "
                 "hat keine Register und kann keine einzelne Leitung schalten; Velkan kann ihn nicht als Port benutzen",
             {}});
    }
}

} // namespace check
