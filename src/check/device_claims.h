// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The open and claim of devices in a child process: a device whose driver
// does not answer cannot hold the check, since the child is killed at its
// limit and left behind. One child claims the devices one after the other
// and answers for each; only where one does not answer in time does a new
// child go on with the next, so that many ports cost one fork, not one each.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace check {

// What an open and claim of a device came to.
struct ClaimOutcome {
    enum class Step { Claimed, Open, NotADevice, Exclusive, Claim, TimedOut, NoChild, NotTried };
    Step step = Step::Claimed; // the step that failed, Claimed when none did
    int error = 0;             // its errno
};

// Opens each of `paths` read-write, registers exclusively (so that a port
// held by another driver or program is refused instead of waited for),
// claims and releases it. Each device has `limit` to answer (TimedOut where
// it does not); those not reached by `deadline` are NotTried.
[[nodiscard]] std::vector<ClaimOutcome> claimDevices(const std::vector<std::string> &paths,
                                                     std::chrono::milliseconds limit,
                                                     std::chrono::steady_clock::time_point deadline);

} // namespace check
