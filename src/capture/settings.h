// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What a fast capture reads, how long, and when it begins.
#pragma once

#include "capture/trigger.h"

#include <cstddef>
#include <cstdint>

namespace capture {

// Which registers each reading takes.
enum class Lines {
    Status,  // the five status lines only
    All,     // the status lines and the data lines, turned to inputs for the capture
    DataOut, // the status lines and the data register as the port drives it
};

inline constexpr std::int64_t kLongestUs = 60'000'000;
// What the changes may take; a capture that fills it ends early.
inline constexpr std::size_t kDefaultBufferBytes = std::size_t(256) << 20;

struct Settings {
    Lines lines = Lines::All;
    Trigger trigger;
    int pretriggerPercent = 10; // of the length, before the trigger
    std::int64_t lengthUs = 1'000'000;
    std::int64_t timeoutUs = 10'000'000; // the wait for the trigger, once the pretrigger part is full
    bool realtime = false;               // SCHED_FIFO where the user may have it
    std::size_t bufferBytes = kDefaultBufferBytes;

    [[nodiscard]] bool readsData() const { return lines != Lines::Status; }
    [[nodiscard]] std::int64_t pretriggerUs() const { return lengthUs * pretriggerPercent / 100; }
};

} // namespace capture
