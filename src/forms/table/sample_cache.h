// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A bounded window onto a SampleSource: rows are read in blocks of kBlockRows
// and the kBlocks blocks used last are kept, so a view that jumps about a
// recording of millions of rows reads each block once while it stays in view,
// and never holds more than kBlocks * kBlockRows samples.
#pragma once

#include "recording/sample_source.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace forms {

class SampleCache {
public:
    static constexpr std::size_t kBlockRows = 1024;
    static constexpr std::size_t kBlocks = 16;

    explicit SampleCache(const recording::SampleSource &source) : m_source(source) {}

    // The sample at `row`, or nullptr when the source has no such row (it was
    // emptied since the caller looked). Valid until the next call.
    [[nodiscard]] const recording::Sample *find(std::size_t row) const;
    // Forgets every block: the rows of the source were replaced.
    void clear();
    // The samples held, at most kBlocks * kBlockRows.
    [[nodiscard]] std::size_t heldRows() const;

private:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    struct Block {
        std::size_t first = kNone; // the row of samples[0]
        std::vector<recording::Sample> samples;
        std::uint64_t used = 0; // m_clock at the last use, for the least recently used
    };

    const recording::SampleSource &m_source;
    mutable std::array<Block, kBlocks> m_blocks;
    mutable std::uint64_t m_clock = 0;
};

} // namespace forms
