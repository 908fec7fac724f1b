// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording of status bytes, with the data lines' byte, the control
// register and the ACK count beside each: started, paused and continued,
// emptied; with "only changes" a reading is kept only when its status byte,
// data byte or control register differs from the last one kept. It knows which of its samples have not been saved yet.
#pragma once

#include "recording/sample.h"
#include "recording/sample_source.h"

#include <chrono>
#include <optional>
#include <vector>

namespace recording {

class Recorder : public SampleSource {
public:
    using Clock = std::chrono::steady_clock;

    // Begins a recording, or continues the paused one: times still count from
    // its first beginning, so a pause shows as a gap.
    void start(Clock::time_point now);
    void stop() { m_recording = false; }
    // Empties the recording; the next start begins a new one.
    void clear();

    [[nodiscard]] bool recording() const { return m_recording; }
    // The time since the recording began, in µs, for what is kept beside its
    // samples (the data register's writes); none before it began.
    [[nodiscard]] std::optional<std::int64_t> elapsedUs(Clock::time_point now) const;
    void setOnlyChanges(bool onlyChanges) { m_onlyChanges = onlyChanges; }
    [[nodiscard]] bool onlyChanges() const { return m_onlyChanges; }

    // Offers a reading; returns whether it was kept. Nothing is kept while
    // the recording is not running.
    bool add(std::uint8_t status, Clock::time_point now, std::int32_t msOfDay, const LineState &lines = {});

    [[nodiscard]] std::size_t size() const override { return m_samples.size(); }
    void read(std::size_t first, std::span<Sample> out) const override;
    [[nodiscard]] Columns columns() const override { return m_columns; }
    [[nodiscard]] const std::vector<Sample> &samples() const { return m_samples; }
    [[nodiscard]] bool unsaved() const { return m_savedCount != m_samples.size(); }
    // The first `count` samples are saved (or given up by the user).
    void markSaved(std::size_t count) { m_savedCount = count; }

private:
    std::vector<Sample> m_samples;
    Columns m_columns;
    Clock::time_point m_begin;
    bool m_begun = false;
    bool m_recording = false;
    bool m_onlyChanges = false;
    std::size_t m_savedCount = 0;
};

} // namespace recording
