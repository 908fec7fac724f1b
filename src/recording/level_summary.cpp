// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/level_summary.h"

#include "port/control_lines.h"
#include "port/status_lines.h"

#include <algorithm>
#include <array>

namespace recording {

namespace {

// Each size of block holds 2^kShift blocks of the size below.
constexpr unsigned kShift = 4;
constexpr std::size_t kFan = std::size_t(1) << kShift;
// Rows read from the source at a time while taking them in.
constexpr std::size_t kChunk = 4096;

[[nodiscard]] LineLevels combined(const std::vector<LineLevels> &blocks)
{
    LineLevels all;
    for (const LineLevels &block : blocks)
        all |= block;
    return all;
}

} // namespace

LineLevels levelsOf(const Sample &sample)
{
    std::uint32_t known = 0;
    std::uint32_t high = 0;
    for (std::size_t line = 0; line < port::kStatusLines.size(); ++line) {
        known |= 1U << (lane::kStatus + line);
        if (port::pinHigh(sample.status, port::kStatusLines[line]))
            high |= 1U << (lane::kStatus + line);
    }
    if (sample.data >= 0) {
        known |= 0xFFU << lane::kData;
        high |= std::uint32_t(sample.data & 0xFF) << lane::kData;
    }
    if (sample.carries & kCarriesControl) {
        for (std::size_t line = 0; line < port::kControlLines.size(); ++line) {
            known |= 1U << (lane::kControl + line);
            if (port::pinHigh(sample.control, port::kControlLines[line]))
                high |= 1U << (lane::kControl + line);
        }
    }
    return {high, known & ~high};
}

template <typename After>
std::size_t LevelSummary::firstWhere(After after) const
{
    // Rows from a block whose first row is after on are all after.
    const auto block = std::partition_point(m_blockStarts.begin(), m_blockStarts.end(),
                                            [&](std::int64_t start) { return !after(double(start)); });
    const auto index = std::size_t(block - m_blockStarts.begin());
    if (index == 0)
        return 0;
    const std::size_t from = (index - 1) * kFan + 1;
    const std::size_t to = std::min(index * kFan, m_rows);
    std::array<Sample, kFan> rows{};
    const auto span = std::span(rows).first(to - from);
    (void)m_source.read(from, span); // a view: a row that fails reads as zeros
    for (std::size_t i = 0; i < span.size(); ++i)
        if (after(double(span[i].elapsedUs)))
            return from + i;
    return to;
}

std::size_t LevelSummary::rowsBefore(double us) const
{
    return firstWhere([us](double elapsed) { return elapsed >= us; });
}

std::size_t LevelSummary::rowsUpTo(double us) const
{
    return firstWhere([us](double elapsed) { return elapsed > us; });
}

void LevelSummary::sync()
{
    const std::size_t rows = m_source.size();
    if (rows < m_rows) {
        m_levels.clear();
        m_blockStarts.clear();
        m_rows = 0;
    }
    std::array<Sample, kChunk> chunk{};
    while (m_rows < rows) {
        const std::size_t count = std::min(kChunk, rows - m_rows);
        (void)m_source.read(m_rows, std::span(chunk).first(count));
        for (std::size_t i = 0; i < count; ++i) {
            if ((m_rows + i) % kFan == 0)
                m_blockStarts.push_back(chunk[i].elapsedUs);
            addRow(m_rows + i, levelsOf(chunk[i]));
        }
        m_rows += count;
    }
}

void LevelSummary::addRow(std::size_t row, LineLevels levels)
{
    for (std::size_t k = 0;; ++k) {
        if (k == m_levels.size()) {
            m_levels.emplace_back();
            if (k > 0) {
                // A new size of block begins when the size below fills its
                // first block: its first block holds all rows so far.
                m_levels[k].push_back(combined(m_levels[k - 1]));
                return;
            }
        }
        std::vector<LineLevels> &blocks = m_levels[k];
        const std::size_t index = row >> (kShift * (k + 1));
        if (index == blocks.size())
            blocks.push_back({});
        blocks[index] |= levels;
        if (blocks.size() == 1 && k + 1 == m_levels.size())
            return;
    }
}

LineLevels LevelSummary::levels(std::size_t first, std::size_t last) const
{
    LineLevels result;
    if (first > last || last >= m_rows)
        return result;
    // Rows before the first whole block and after the last one, from the source.
    std::size_t low = first;
    std::size_t high = last + 1; // exclusive
    std::array<Sample, kFan> edge{};
    const auto readRows = [&](std::size_t from, std::size_t to) {
        const auto span = std::span(edge).first(to - from);
        (void)m_source.read(from, span);
        for (const Sample &sample : span)
            result |= levelsOf(sample);
    };
    const std::size_t lowBlock = (low + kFan - 1) / kFan;
    const std::size_t highBlock = high / kFan;
    if (lowBlock >= highBlock) { // no whole block inside: at most 2 * kFan rows
        for (std::size_t from = low; from < high; from += kFan)
            readRows(from, std::min(high, from + kFan));
        return result;
    }
    readRows(low, lowBlock * kFan);
    readRows(highBlock * kFan, high);
    low = lowBlock;
    high = highBlock;
    // Then, size by size, the blocks at the ends that the next size does not cover.
    for (std::size_t k = 0; low < high; ++k) {
        const std::vector<LineLevels> &blocks = m_levels[k];
        const std::size_t upLow = (low + kFan - 1) / kFan;
        const std::size_t upHigh = high / kFan;
        if (upLow >= upHigh || k + 1 == m_levels.size()) {
            for (std::size_t i = low; i < high; ++i)
                result |= blocks[i];
            break;
        }
        for (std::size_t i = low; i < upLow * kFan; ++i)
            result |= blocks[i];
        for (std::size_t i = upHigh * kFan; i < high; ++i)
            result |= blocks[i];
        low = upLow;
        high = upHigh;
    }
    return result;
}

LevelSummary::Rows LevelSummary::rowsBetween(double fromUs, double toUs, bool lastHolds) const
{
    if (m_rows == 0)
        return {};
    const std::size_t before = rowsBefore(toUs);
    if (before == 0)
        return {};
    const std::size_t upTo = rowsUpTo(fromUs);
    // After the last reading nothing is known.
    if (!lastHolds && upTo == m_rows && double(m_source.at(m_rows - 1).elapsedUs) < fromUs)
        return {};
    return {upTo == 0 ? 0 : upTo - 1, before - 1};
}

} // namespace recording
