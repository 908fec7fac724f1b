// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The data register's writes during a recording, each with its time in µs
// since the recording began: what the output window, its runs and "Alles
// an/aus" put out, on the time axis of the recorded samples.
//
// A day of writes every 5 ms is 17 million of them, so the log keeps them
// compactly: in chunks of kChunk writes, each chunk with its first time in
// full and the others as the change of the step between two writes (a run's
// steady steps cost a byte or two), each time followed by its byte. The bytes
// live in fixed pages that never move, so the log grows without copying.
// Reading a write decodes at most kChunk - 1 others before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace recording {

class WriteLog {
public:
    struct Write {
        std::int64_t elapsedUs; // since the recording began
        std::uint8_t value;     // the byte the data register holds from then on
        friend bool operator==(const Write &, const Write &) = default;
    };

    static constexpr std::size_t kChunk = 64;

    // Appends a write. Times do not go back: one earlier than the last write's
    // is kept at the last write's time.
    void add(std::int64_t elapsedUs, std::uint8_t value);
    // Empties the log and gives its memory back.
    void clear();

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    // The write at `index`, below size().
    [[nodiscard]] Write at(std::size_t index) const;
    // Copies the writes first … first + out.size() - 1, all below size(), into
    // `out`: a walk over many writes decodes each once.
    void read(std::size_t first, std::span<Write> out) const;
    // The index of the first write at or after `elapsedUs`; size() if none.
    [[nodiscard]] std::size_t lowerBound(std::int64_t elapsedUs) const;
    // The last write; the log must not be empty.
    [[nodiscard]] Write last() const { return {m_lastUs, m_lastValue}; }

    // The bytes the log holds on the heap.
    [[nodiscard]] std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kPageBytes = 64 * 1024;
    // The most bytes one chunk can take: a value byte and a time of up to ten.
    static constexpr std::size_t kChunkBytesMax = kChunk * 11;

    struct Chunk {
        std::int64_t firstUs;
        std::uint32_t page;
        std::uint32_t offset;
    };
    using Page = std::array<std::uint8_t, kPageBytes>;

    // Decodes chunk `chunk` from its start into `out` (at most kChunk writes).
    std::size_t decode(std::size_t chunk, std::size_t count, Write *out) const;
    void put(std::uint8_t byte);

    std::vector<std::unique_ptr<Page>> m_pages;
    std::vector<Chunk> m_chunks;
    std::size_t m_used = 0; // bytes used in the last page
    std::size_t m_size = 0;
    std::int64_t m_lastUs = 0;
    std::int64_t m_lastStep = 0;
    std::uint8_t m_lastValue = 0;
};

} // namespace recording
