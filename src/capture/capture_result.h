// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A finished capture as the diagram and the file writers take a recording:
// its samples by row (the state at the window's beginning, then one sample
// per change, times in µs since the beginning), its gaps, the output writes
// made during it, and the figures of its summary.
#pragma once

#include "capture/raw_capture.h"
#include "recording/gap_list.h"
#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <string>

namespace capture {

struct Summary {
    Ending ending = Ending::Complete;
    std::int64_t durationUs = 0;
    std::int64_t triggerUs = -1;        // from the beginning; -1 without a trigger
    std::int64_t beginNs = 0;           // the beginning on the capture's clock, ns after it started
    std::uint64_t reads = 0;            // readings during the whole run, the wait included
    std::int64_t readingsPerSecond = 0; // over the whole run
    std::int64_t medianIntervalNs = 0;
    std::uint64_t edges = 0; // pin changes in the window
    std::size_t gaps = 0;
    std::int64_t longestGapUs = 0;
    std::size_t memoryBytes = 0; // what the changes took
    bool realtime = false;
    std::string realtimeNote;
    std::string error; // German, for Ending::Failed
};

class CaptureResult final : public recording::SampleSource {
public:
    explicit CaptureResult(RawCapture raw);

    [[nodiscard]] std::size_t size() const override { return 1 + (m_lastChange - m_firstChange); }
    // Always true: the changes are in memory.
    [[nodiscard]] bool read(std::size_t first, std::span<recording::Sample> out) const override;
    [[nodiscard]] recording::Columns columns() const override { return m_columns; }

    [[nodiscard]] const recording::GapList &gaps() const { return m_gaps; }
    [[nodiscard]] const recording::WriteLog &writes() const { return m_writes; }
    [[nodiscard]] const Summary &summary() const { return m_summary; }
    [[nodiscard]] const Settings &settings() const { return m_raw.settings; }
    // The system's time of the capture's first reading, in µs since 1970.
    [[nodiscard]] std::int64_t wallStartUs() const { return m_raw.wallStartUs; }
    // The sample rate of a file with one sample per reading: the median's, in Hz.
    [[nodiscard]] std::int64_t medianRateHz() const;

private:
    [[nodiscard]] std::int64_t elapsedUs(std::int64_t tick) const;
    [[nodiscard]] recording::Sample sampleOf(Word word, std::int64_t elapsedUs) const;
    void countEdges();

    RawCapture m_raw;
    std::int64_t m_startTick;
    std::size_t m_firstChange; // the first change after the beginning (store index)
    std::size_t m_lastChange;  // one past the last change before the end
    Word m_initial;
    recording::Columns m_columns;
    recording::GapList m_gaps;
    recording::WriteLog m_writes;
    Summary m_summary;
    std::int32_t m_msOfDayAtStart;
};

} // namespace capture
