// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port check's commands.
#include "check/advice.h"

namespace check {

std::string Advice::asRoot(std::string_view command) const
{
    // Prefixes "sudo " unless run as root: "modprobe ppdev" becomes "sudo modprobe ppdev".
    return (m_root ? std::string() : std::string("sudo ")) + std::string(command);
}

std::string Advice::intoFile(std::string_view text, std::string_view file) const
{
    // Only tee runs with root's rights, so it is tee, not the shell's redirection, that writes the
    // file.
    return "echo " + std::string(text) + " | " + asRoot("tee " + std::string(file));
}

std::vector<std::string> Advice::load(std::initializer_list<std::string_view> modules) const
{
    std::vector<std::string> commands;
    if (m_modulesLoadable)
        for (const std::string_view module : modules)
            commands.push_back(asRoot("modprobe " + std::string(module)));
    return commands;
}

std::string Advice::reload() const
{
    if (!m_modulesLoadable)
        return {};
    // ppdev and parport_pc come out first, then parport_pc goes in before ppdev; "&&" stops the
    // chain at the first failing step.
    return asRoot("modprobe -r ppdev parport_pc") + " && " + asRoot("modprobe parport_pc") + " && " +
           asRoot("modprobe ppdev");
}

std::string Advice::thenReload(std::string_view first) const
{
    const std::string again = reload();
    // An empty reload leaves `first` alone, without a dangling "&&".
    return std::string(first) + (again.empty() ? "" : " && " + again);
}

} // namespace check
