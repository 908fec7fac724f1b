// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The one reader of the machine for the port check: every file, folder, link,
// device node and device claim the check looks at goes through it, below a
// root that is "/" on the machine and a prepared folder in the tests. It
// changes nothing: files are read, never written; a device is opened and
// claimed in a child process bounded in time and released at once. Links are
// followed as the kernel follows them, so a prepared folder keeps its links
// relative, as sysfs does.
#pragma once

#include "check/device_claims.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace check {

// A file's text, or the errno of why it could not be read.
struct FileText {
    std::string text;
    int error = 0; // 0: read
};

// A path's kind, owner and mode, or the errno of why it could not be seen.
struct NodeStatus {
    enum class Kind { Missing, CharacterDevice, RegularFile, Directory, Other };
    Kind kind = Kind::Missing;
    unsigned mode = 0; // permission bits
    unsigned owner = 0;
    unsigned group = 0;
    int error = 0; // 0: seen
};

class MachineReader {
public:
    // `root` is where "/" of the machine is; `claimLimit` bounds each device's
    // open and claim.
    explicit MachineReader(std::filesystem::path root = "/",
                           std::chrono::milliseconds claimLimit = std::chrono::milliseconds(1000));
    MachineReader(const MachineReader &) = delete;
    MachineReader &operator=(const MachineReader &) = delete;
    virtual ~MachineReader() = default;

    // Up to 1 MiB of a regular file (the kernel's files under /proc and /sys
    // count as such); a FIFO or device is refused, never waited on.
    [[nodiscard]] FileText read(const std::string &path) const;
    // The names in a folder, sorted; empty where it cannot be listed (`error`
    // gets the errno when given).
    [[nodiscard]] std::vector<std::string> list(const std::string &path, int *error = nullptr) const;
    // What a path is, following links. Virtual with the claim: a fixture's
    // tests give a device node's owner and mode, which only root could make.
    [[nodiscard]] virtual NodeStatus status(const std::string &path) const;
    // A link's target as the machine states it; empty where it is no link.
    [[nodiscard]] std::string link(const std::string &path) const;
    // Opens each device read-write, registers exclusively (so a port held by
    // another driver or program is refused instead of waited for), claims and
    // releases it, in a child process killed where a device does not answer
    // within claimLimit(); those not reached by `deadline` are NotTried. A
    // fixture cannot hold a port; its tests answer some claims themselves.
    [[nodiscard]] virtual std::vector<ClaimOutcome> claimAll(const std::vector<std::string> &paths,
                                                             std::chrono::steady_clock::time_point deadline) const;

    [[nodiscard]] std::chrono::milliseconds claimLimit() const { return m_claimLimit; }

private:
    [[nodiscard]] std::filesystem::path onMachine(const std::string &path) const;

    std::filesystem::path m_root;
    std::chrono::milliseconds m_claimLimit;
};

} // namespace check
