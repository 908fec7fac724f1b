// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/change_store.h"

#include <algorithm>

namespace capture {

namespace {

// Keeps the changes in a deque of chunks. It appends to the last chunk and opens a new one, with
// its first change stored in full, once the last holds kChunk. Every heap byte is charged to
// m_bytes before it is taken, and add refuses, leaving all state as it was, once m_maxBytes would
// be passed. Varints can only be read forwards, so read and atOrBefore decode a chunk from its
// start. The two flags here are the low bits of each code.
constexpr unsigned kStatus = 1; // the status byte follows
constexpr unsigned kData = 2;   // the data byte follows (after the status byte where both do)

} // namespace

bool ChangeStore::add(std::int64_t tick, Word word)
{
    if (m_chunks.empty() || m_chunks.back().count == kChunk) {
        if (!m_chunks.empty()) {
            // A full chunk keeps only the bytes it holds.
            std::vector<std::uint8_t> &bytes = m_chunks.back().bytes;
            // Shrinking drops the unused reserve, and the charge is corrected to the capacity that
            // remains.
            m_bytes -= bytes.capacity();
            bytes.shrink_to_fit();
            m_bytes += bytes.capacity();
        }
        const std::size_t cost = sizeof(Chunk) + kChunkBytes;
        if (m_bytes + cost > m_maxBytes)
            return false;
        Chunk chunk{m_end, tick, word, 1, {}};
        chunk.bytes.reserve(kChunkBytes);
        m_chunks.push_back(std::move(chunk));
        m_bytes += cost;
    } else {
        Chunk &chunk = m_chunks.back();
        // A chunk's bytes grow past their reserve only for changes far apart.
        if (chunk.bytes.size() + 12 > chunk.bytes.capacity()) {
            if (m_bytes + chunk.bytes.capacity() > m_maxBytes)
                return false;
            m_bytes += chunk.bytes.capacity();
            chunk.bytes.reserve(chunk.bytes.capacity() * 2);
        }
        const Word changed = Word(word ^ m_lastWord);
        // Equal words give kind 0, which stores only the time.
        const unsigned kind = (changed & 0xFF ? kStatus : 0) | (changed & 0xFF00 ? kData : 0);
        // Worked example: 100 ticks after the last change, with a status change, give code 401,
        // stored as 0x91 0x03 followed by the status byte.
        std::uint64_t code = (std::uint64_t(tick - m_lastTick) << 2) | kind;
        while (code >= 0x80) {
            chunk.bytes.push_back(std::uint8_t(code | 0x80));
            code >>= 7;
        }
        chunk.bytes.push_back(std::uint8_t(code));
        if (kind & kStatus)
            chunk.bytes.push_back(std::uint8_t(word & 0xFF));
        if (kind & kData)
            chunk.bytes.push_back(std::uint8_t(word >> 8));
        ++chunk.count;
    }
    ++m_end;
    // Also updated for a chunk's first change, so the next delta counts from it.
    m_lastTick = tick;
    m_lastWord = word;
    return true;
}

void ChangeStore::dropBefore(std::int64_t tick)
{
    // Keeps the front chunk while the next one starts after tick, since the front holds the state
    // at tick; the last chunk is never dropped. With chunks from ticks 0, 500 and 900,
    // dropBefore(600) drops only the first.
    while (m_chunks.size() > 1 && m_chunks[1].firstTick <= tick) {
        m_bytes -= sizeof(Chunk) + m_chunks.front().bytes.capacity();
        m_chunks.pop_front();
    }
}

std::size_t ChangeStore::chunkOf(std::size_t index) const
{
    // Finds the last chunk whose firstIndex is at or below index; index must be at least begin().
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), index,
                                        [](std::size_t i, const Chunk &c) { return i < c.firstIndex; });
    return std::size_t(after - m_chunks.begin()) - 1;
}

void ChangeStore::decode(const Chunk &chunk, std::size_t count, Change *out)
{
    Change change{chunk.firstTick, chunk.firstWord};
    out[0] = change;
    const std::uint8_t *at = chunk.bytes.data();
    for (std::size_t i = 1; i < count; ++i) {
        std::uint64_t code = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = *at++;
            code |= std::uint64_t(byte & 0x7F) << shift;
            if (byte < 0x80)
                break;
        }
        change.tick += std::int64_t(code >> 2);
        if (code & kStatus)
            change.word = Word((change.word & 0xFF00) | *at++);
        if (code & kData)
            change.word = Word((change.word & 0x00FF) | (unsigned(*at++) << 8));
        out[i] = change;
    }
}

void ChangeStore::read(std::size_t first, std::span<Change> out) const
{
    // Each pass decodes its chunk from the start through the wanted changes, so reading from the
    // middle of a chunk also pays for its prefix.
    std::vector<Change> block(kChunk);
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t index = first + done;
        const Chunk &chunk = m_chunks[chunkOf(index)];
        const std::size_t offset = index - chunk.firstIndex;
        const std::size_t take = std::min<std::size_t>(chunk.count - offset, out.size() - done);
        decode(chunk, offset + take, block.data());
        std::copy_n(block.begin() + std::ptrdiff_t(offset), take, out.begin() + std::ptrdiff_t(done));
        done += take;
    }
}

std::size_t ChangeStore::atOrBefore(std::int64_t tick) const
{
    // Picks the last chunk starting at or before tick, then the last change in it at or before
    // tick, which exists because the chunk's first change qualifies. Equal ticks resolve to the
    // later change, and an empty store gives begin(), which equals end().
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), tick,
                                        [](std::int64_t t, const Chunk &c) { return t < c.firstTick; });
    if (after == m_chunks.begin())
        return begin();
    const Chunk &chunk = *(after - 1);
    std::vector<Change> block(chunk.count);
    decode(chunk, chunk.count, block.data());
    const auto later = std::upper_bound(block.begin(), block.end(), tick,
                                        [](std::int64_t t, const Change &c) { return t < c.tick; });
    return chunk.firstIndex + std::size_t(later - block.begin()) - 1;
}

} // namespace capture
