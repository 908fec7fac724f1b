// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Chooses the backend at start from the --port setting: "auto", "sim",
// "loopback", "generator" or a device path.
#pragma once

#include "port/backend.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace port {

// A device that "auto" found but could not use, and why, in German.
struct UnusableDevice {
    std::string device;
    std::string reason;
};

// What kind of port a choice is; the windows and the start decide by it, never
// by the name shown.
enum class PortKind {
    Device,    // a /dev/parportN through ppdev
    Simulated, // the simulated register, nothing plugged in
    Loopback,  // the simulated register with the loopback plug
    Generator, // the simulated port with test signals on its inputs
};

struct PortChoice {
    std::unique_ptr<Backend> backend; // null when the named device could not be had
    PortKind kind = PortKind::Device;
    std::string message;              // one line for standard error, without a newline
    std::string name;                 // the port in use: its device path, or "simuliert" (with the plug's note)
    std::vector<UnusableDevice> unusable; // what "auto" tried before the simulated port
};

// "auto": the first /dev/parportN (in number order) that opens and can be
// claimed, else the simulated register, with the reasons the devices failed.
// "sim": the simulated register. "loopback": the simulated register with a
// loopback plug from data to status lines. "generator": the simulated port
// with test signals on its inputs. A path: that device, or no backend at all.
// `deviceDir` is where "auto" looks for parportN; tests point it elsewhere.
[[nodiscard]] PortChoice choosePort(const std::string &setting,
                                    const std::filesystem::path &deviceDir = "/dev");

} // namespace port
