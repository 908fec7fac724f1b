// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the timing diagram draws from: for every recorded line, whether it was
// high and whether it was low within blocks of rows, at several sizes (16
// rows, 256, 4096, …). A pixel column over any stretch of time costs a few
// lookups per size and at most 30 rows read, never a walk over all its rows,
// so that a recording of millions of rows draws as fast as a short one; a
// time's row is found by the blocks' first times.
#pragma once

#include "recording/sample_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recording {

// The lines of a recording as bits of a LineLevels mask: the five status
// pins, the eight data pins (where they were read in), the four control pins
// (where the samples carry them), all as pin levels.
namespace lane {
inline constexpr int kStatus = 0;
inline constexpr int kData = 5;
inline constexpr int kControl = 13;
inline constexpr int kCount = 17;
} // namespace lane

// Which levels each line showed over some rows; a line without a value there
// (the data pins while they were outputs) shows neither.
struct LineLevels {
    std::uint32_t high = 0;
    std::uint32_t low = 0;

    [[nodiscard]] bool wasHigh(int line) const { return (high >> line) & 1U; }
    [[nodiscard]] bool wasLow(int line) const { return (low >> line) & 1U; }
    LineLevels &operator|=(LineLevels other)
    {
        high |= other.high;
        low |= other.low;
        return *this;
    }
    friend bool operator==(const LineLevels &, const LineLevels &) = default;
};

// The levels of one sample's lines.
[[nodiscard]] LineLevels levelsOf(const Sample &sample);

class LevelSummary {
public:
    explicit LevelSummary(const SampleSource &source) : m_source(source) {}

    // Takes in the rows added to the source since the last call; a source
    // with fewer rows (emptied) is summarised afresh.
    void sync();
    // The rows taken in so far: the summary shows the recording as it stood then.
    [[nodiscard]] std::size_t rows() const { return m_rows; }
    [[nodiscard]] const SampleSource &source() const { return m_source; }

    // The number of rows whose time is before `ms`, and at or before it.
    // elapsedUs never decreases: a binary search over the first time of
    // each block of 16 rows, kept here, then one read of at most 16 rows, so
    // that a recording on disk is read once per lookup.
    [[nodiscard]] std::size_t rowsBefore(double us) const;
    [[nodiscard]] std::size_t rowsUpTo(double us) const;

    // The levels of rows first … last (both below rows()).
    [[nodiscard]] LineLevels levels(std::size_t first, std::size_t last) const;

    // The rows that determine the levels between fromMs and toMs: the row
    // whose reading holds at fromMs and every row after it before toMs; a
    // level holds from its reading to the next. Empty (first > last) before
    // the first reading, and after the last one unless `lastHolds` (a write
    // to a register holds until the next one).
    struct Rows {
        std::size_t first = 1;
        std::size_t last = 0;
        [[nodiscard]] bool empty() const { return first > last; }
    };
    [[nodiscard]] Rows rowsBetween(double fromUs, double toUs, bool lastHolds = false) const;

private:
    void addRow(std::size_t row, LineLevels levels);
    // The first row for which `after(elapsedUs)` holds, or rows().
    template <typename After>
    [[nodiscard]] std::size_t firstWhere(After after) const;

    const SampleSource &m_source;
    std::size_t m_rows = 0;
    // m_levels[k][i]: rows i * 16^(k+1) up to the next block; the last block
    // of each size takes the rows added until it is full.
    std::vector<std::vector<LineLevels>> m_levels;
    // The time of rows 0, 16, 32, …
    std::vector<std::int64_t> m_blockStarts;
};

} // namespace recording
