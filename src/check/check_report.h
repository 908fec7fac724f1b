// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the port check found: one block per parallel port, then the system's
// block, each fact a line and each finding with the command that mends it;
// and the German text of it all.
#pragma once

#include <string>
#include <vector>

namespace check {

// Something that stands between the user and a port. `commands` are the exact
// lines that mend it, in order; empty where no command can (a USB printer
// adapter).
struct Finding {
    std::string text;
    std::vector<std::string> commands;
};

struct Fact {
    std::string label;
    std::string value;
};

struct Block {
    std::string title;
    std::vector<Fact> facts;
    std::vector<Finding> findings;
};

struct Report {
    std::vector<Block> ports; // one per parallel port, in number order
    Block system;
    std::vector<std::string> usableDevices; // the devices this user can open and claim now
    // Something on the machine that could become a port (a port without its
    // device, a controller without a driver): worth telling a desktop user
    // whose tool fell back to the simulated port.
    bool portHardwareSeen = false;

    [[nodiscard]] bool usable() const { return !usableDevices.empty(); }
    // The exit status of the check: 0 when this user can use a port now.
    [[nodiscard]] int status() const { return usable() ? 0 : 1; }
};

// The whole report for standard output: the blocks, then the verdict.
[[nodiscard]] std::string reportText(const Report &report);

// Only the findings, each under its block's title: what the fallback warning
// box shows.
[[nodiscard]] std::string findingsText(const Report &report);

} // namespace check
