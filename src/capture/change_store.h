// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The changes of a capture's readings, delta-coded: in chunks of kChunk
// changes, each with its first change in full; every other change as one
// varint of the time since the one before (in ticks of 100 ns) shifted left
// by two, whose low bits say which byte changed, then that byte (or both).
// A change 10 µs after the last takes three bytes, one within 1.6 µs two.
// Indexes count from the first change ever added, so that dropping old chunks
// (a pretrigger's history) moves no index. Appending never copies what is kept.
#pragma once

#include "capture/trigger.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace capture {

inline constexpr std::int64_t kTickNs = 100;

struct Change {
    std::int64_t tick; // in kTickNs since the capture's first reading
    Word word;
    friend bool operator==(const Change &, const Change &) = default;
};

class ChangeStore {
public:
    static constexpr std::size_t kChunk = 1024;

    explicit ChangeStore(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

    // Appends a change; ticks do not go back. False, and nothing kept, when
    // the buffer is full.
    [[nodiscard]] bool add(std::int64_t tick, Word word);
    // Drops whole chunks of which a later chunk holds the state at `tick`.
    void dropBefore(std::int64_t tick);

    // The first index still held, and one past the last.
    [[nodiscard]] std::size_t begin() const { return m_chunks.empty() ? m_end : m_chunks.front().firstIndex; }
    [[nodiscard]] std::size_t end() const { return m_end; }
    // Copies the changes first … first + out.size() - 1, within begin() … end().
    void read(std::size_t first, std::span<Change> out) const;
    // The index of the last change at or before `tick`; begin() if none.
    [[nodiscard]] std::size_t atOrBefore(std::int64_t tick) const;
    [[nodiscard]] Change last() const { return {m_lastTick, m_lastWord}; }

    // The bytes the changes hold on the heap.
    [[nodiscard]] std::size_t memoryBytes() const { return m_bytes; }

private:
    struct Chunk {
        std::size_t firstIndex;
        std::int64_t firstTick;
        Word firstWord;
        std::uint32_t count;
        std::vector<std::uint8_t> bytes;
    };
    static constexpr std::size_t kChunkBytes = kChunk * 3;

    [[nodiscard]] std::size_t chunkOf(std::size_t index) const;
    // Decodes the first `count` changes of `chunk` into `out`.
    static void decode(const Chunk &chunk, std::size_t count, Change *out);

    std::deque<Chunk> m_chunks;
    std::size_t m_maxBytes;
    std::size_t m_bytes = 0;
    std::size_t m_end = 0;
    std::int64_t m_lastTick = 0;
    Word m_lastWord = 0;
};

} // namespace capture
