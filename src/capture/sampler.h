// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The reading loop of a capture, on the thread that calls run(): reads the
// status register (and the data register where asked) as fast as the port
// answers, stamps each reading with the clock once it is complete, keeps only
// the changes, and marks as a gap every stretch without a reading longer than
// 20 read intervals (their median) or 100 µs, whichever is longer.
//
// Before the trigger it keeps only the pretrigger's length of history; the
// trigger is looked for once that much is there, so the trigger lies exactly
// at the pretrigger's share of the capture. It writes nothing to the data or
// control register but the direction of the data lines (turned to inputs for
// Lines::All, back at the end) and the writes handed to it.
#pragma once

#include "capture/raw_capture.h"
#include "capture/write_queue.h"
#include "port/backend.h"
#include "port/clock.h"

#include <atomic>

namespace capture {

enum class Phase { Starting, Waiting, Capturing, Done };

// What others see of a running loop and how they steer it.
struct Control {
    std::atomic<bool> stop{false};
    std::atomic<Phase> phase{Phase::Starting};
    std::atomic<std::int64_t> capturedUs{0}; // since the trigger
    std::atomic<Word> last{0};               // the latest reading, for the windows' display
    WriteQueue writes;
};

inline constexpr std::int64_t kShortestGapNs = 100'000;
inline constexpr int kGapIntervals = 20;

class Sampler {
public:
    Sampler(port::Backend &port, const Settings &settings, port::Clock &clock, Control &control);
    // Runs until the capture is complete, full, stopped or timed out, or the
    // port fails; never throws.
    [[nodiscard]] RawCapture run();

private:
    void loop();
    [[nodiscard]] Word read();
    // The work before the trigger; false when the capture ends.
    [[nodiscard]] bool waitFor(Word previous, Word word);
    void putWrites();
    void everyBlock();
    void end(Ending ending);

    port::Backend &m_port;
    port::Clock &m_clock;
    Control &m_control;
    RawCapture m_raw;
    std::int64_t m_originNs = 0;
    std::int64_t m_nowNs = 0;
    std::int64_t m_gapBoundNs = kShortestGapNs;
    std::int64_t m_armNs = 0;
    std::int64_t m_endNs = 0;
    bool m_done = false;
};

} // namespace capture
