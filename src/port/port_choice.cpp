// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The choice of the port backend at start, and the German line that reports it.
#include "port/port_choice.h"

#include "os/error_text.h"
#include "port/generator_port.h"
#include "port/loopback_port.h"
#include "port/ppdev_port.h"
#include "port/simulated_port.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

namespace port {

namespace {

// Known failures get a fixed German hint; Other and None fall through to the errno's own text.
std::string reason(const PpdevPort::OpenResult &result)
{
    switch (result.failure) {
    case OpenFailure::NoSuchDevice:
        return "Gerät nicht vorhanden";
    case OpenFailure::PermissionDenied:
        return "Zugriff verweigert; den Benutzer in die Gruppe lp aufnehmen "
               "(sudo usermod -aG lp $USER) und neu anmelden";
    case OpenFailure::Busy:
        return "belegt von einem anderen Programm oder vom Druckertreiber lp "
               "(sudo modprobe -r lp gibt den Port frei)";
    case OpenFailure::NotAParallelPort:
        return "kein Parallelport";
    case OpenFailure::Other:
    case OpenFailure::None:
        break;
    }
    return os::errorText(result.error);
}

// parportN entries of the device folder, in number order.
std::vector<std::filesystem::path> parallelPorts(const std::filesystem::path &deviceDir)
{
    // Kept with their numbers so that parport10 sorts after parport2, which plain name order would
    // not give.
    std::vector<std::pair<unsigned long, std::filesystem::path>> found;
    // The error_code form of the constructor makes a missing or unreadable folder give no entries
    // instead of throwing.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(deviceDir, error)) {
        const std::string name = entry.path().filename().string();
        constexpr std::string_view prefix = "parport";
        // The name must be longer than the prefix, so a bare "parport" is skipped.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        // All digits and at most six of them, so stoul neither throws nor overflows; "parport0a"
        // is skipped.
        if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        found.emplace_back(std::stoul(digits), entry.path());
    }
    // Sorted by number first; equal numbers (such as parport01 and parport1) fall back to the
    // paths.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (auto &[number, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

// An empty reason gives no parentheses; "kein Parallelport gefunden" gives "velkan: Port:
// simuliert (kein Parallelport gefunden)".
PortChoice simulated(std::string why, std::vector<UnusableDevice> unusable = {})
{
    std::string message = "velkan: Port: simuliert";
    if (!why.empty())
        message += " (" + why + ")";
    // The fields are the backend, its kind, the start line, the short label and the devices that
    // could not be used.
    return {std::make_unique<SimulatedPort>(), PortKind::Simulated, std::move(message), "simuliert",
            std::move(unusable)};
}

} // namespace

PortChoice choosePort(const std::string &setting, const std::filesystem::path &deviceDir)
{
    // The three simulated settings are matched exactly, before any device is tried.
    if (setting == "sim")
        return simulated({});
    if (setting == "loopback")
        return {std::make_unique<LoopbackPort>(), PortKind::Loopback, "velkan: Port: simuliert, mit Loopback-Stecker",
                "simuliert, mit Loopback-Stecker", {}};
    if (setting == "generator")
        return {std::make_unique<GeneratorPort>(), PortKind::Generator, "velkan: Port: simuliert, mit Testsignalen",
                "simuliert, mit Testsignalen", {}};

    if (setting == "auto") {
        std::string failures;
        std::vector<UnusableDevice> unusable;
        // The ports are tried in number order and the first that opens is taken; each failure is
        // kept with its path and reason.
        for (const auto &path : parallelPorts(deviceDir)) {
            auto result = PpdevPort::open(path.string());
            if (result.port)
                return {std::move(result.port), PortKind::Device, "velkan: Port: " + path.string(), path.string(), {}};
            unusable.push_back({path.string(), reason(result)});
            // The reasons are joined with "; ", for example "/dev/parport0: belegt …;
            // /dev/parport1: Gerät nicht vorhanden".
            failures += (failures.empty() ? "" : "; ") + path.string() + ": " + unusable.back().reason;
        }
        // Ports that exist but all fail still end in the simulated port, with their list passed
        // along.
        return simulated(failures.empty() ? "kein Parallelport gefunden" : failures,
                         std::move(unusable));
    }

    // Any other setting is taken as a device path.
    auto result = PpdevPort::open(setting);
    if (result.port)
        return {std::move(result.port), PortKind::Device, "velkan: Port: " + setting, setting, {}};
    // A named device that fails gives no backend and no fallback: only the error line, with an
    // empty short label.
    return {nullptr, PortKind::Device, "velkan: " + setting + ": " + reason(result), {}, {}};
}

} // namespace port
