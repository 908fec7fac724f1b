// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/table/sample_cache.h"

#include <algorithm>

namespace forms {

const recording::Sample *SampleCache::find(std::size_t row) const
{
    const std::size_t size = m_source.size();
    if (row >= size)
        return nullptr;
    const std::size_t first = row - row % kBlockRows;
    const auto held = std::find_if(m_blocks.begin(), m_blocks.end(), [first](const Block &block) {
        return block.first == first;
    });
    Block *block = nullptr;
    if (held != m_blocks.end() && row - first < held->samples.size()) {
        block = &*held;
    } else {
        // The block that grew since it was read (the recording's last) is read
        // again in its place; otherwise the least recently used one makes room.
        block = held != m_blocks.end()
                    ? &*held
                    : &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                         [](const Block &a, const Block &b) { return a.used < b.used; });
        block->first = first;
        block->samples.resize(std::min(kBlockRows, size - first));
        // A block that could not be read shows what came (zeros where rows
        // failed) and is read again when next asked for.
        if (!m_source.read(first, block->samples))
            block->first = kNone;
    }
    block->used = ++m_clock;
    return &block->samples[row - first];
}

void SampleCache::clear()
{
    for (Block &block : m_blocks) {
        block.first = kNone;
        block.samples.clear();
        block.samples.shrink_to_fit();
        block.used = 0;
    }
}

std::size_t SampleCache::heldRows() const
{
    std::size_t rows = 0;
    for (const Block &block : m_blocks)
        rows += block.samples.size();
    return rows;
}

} // namespace forms
