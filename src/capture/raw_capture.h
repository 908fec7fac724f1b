// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the reading loop hands on when it ends: the changes, the gaps and the
// output writes, all on its own clock (ns since the first reading), the
// window the capture keeps, its figures and how it ended.
#pragma once

#include "capture/change_store.h"
#include "capture/settings.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace capture {

enum class Ending {
    Complete,   // the whole length captured
    BufferFull, // ended early: the buffer for the changes was full
    Cancelled,  // stopped by the user
    TimedOut,   // the trigger did not come in time
    Failed,     // the port refused; see error
};

struct RawGap {
    std::int64_t fromNs;
    std::int64_t toNs;
};

struct RawWrite {
    std::int64_t atNs;
    std::uint8_t value;
};

// The read intervals counted in steps of kBucketNs up to kBuckets - 1; longer ones in the last.
inline constexpr std::int64_t kBucketNs = 10;
inline constexpr std::size_t kBuckets = 10'000;

struct RawCapture {
    explicit RawCapture(const Settings &s) : settings(s), changes(s.bufferBytes) {}

    Settings settings;
    ChangeStore changes;
    std::deque<RawGap> gaps;
    std::vector<RawWrite> writes;
    std::int64_t wallStartUs = 0; // the system's time of the first reading, in µs since 1970
    std::int64_t triggerNs = -1;  // -1: never fired
    std::int64_t startNs = 0;     // the window kept: from here …
    std::int64_t endNs = 0;       // … to here
    std::uint64_t reads = 0;
    std::int64_t lastReadNs = 0;
    std::vector<std::uint32_t> intervals = std::vector<std::uint32_t>(kBuckets);
    Ending ending = Ending::Complete;
    std::string error;         // German, for Failed
    bool realtime = false;     // ran under SCHED_FIFO
    std::string realtimeNote;  // German, why not where asked

    // The median of the read intervals, in ns; 0 before two readings.
    [[nodiscard]] std::int64_t medianIntervalNs() const;
};

} // namespace capture
