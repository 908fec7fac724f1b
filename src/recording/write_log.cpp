// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/write_log.h"

#include <algorithm>

namespace recording {

namespace {

// Signed to unsigned with small magnitudes small: 0, -1, 1, -2 … as 0, 1, 2, 3 …
constexpr std::uint64_t zigzag(std::int64_t value)
{
    // For a negative value the arithmetic shift `value >> 63` is all ones, so the xor flips every
    // bit of the doubled value. For example, -2 becomes 0x…FFFC ^ 0x…FFFF = 3, while 1 simply
    // doubles to 2.
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// Undoes zigzag. The low bit picks a mask of all ones or zero. For example, 3 gives 1 ^ -1 = -2,
// and 2 gives 1 ^ 0 = 1.
constexpr std::int64_t unzigzag(std::uint64_t value)
{
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

} // namespace

// Writes at m_used in the last page. add only starts a chunk where at least kChunkBytesMax bytes
// remain, so all of a chunk's bytes fit there.
void WriteLog::put(std::uint8_t byte) { (*m_pages.back())[m_used++] = byte; }

void WriteLog::add(std::int64_t elapsedUs, std::uint8_t value)
{
    // Clamping keeps times non-decreasing, which the binary search in lowerBound relies on.
    if (m_size > 0)
        elapsedUs = std::max(elapsedUs, m_lastUs);
    // Each kChunk-th write opens a chunk. Its time goes into m_chunks in full, and only its value
    // byte goes on the page.
    if (m_size % kChunk == 0) {
        // A chunk never straddles two pages, so decoding it walks one array.
        if (m_pages.empty() || kPageBytes - m_used < kChunkBytesMax) {
            m_pages.push_back(std::make_unique<Page>());
            m_used = 0;
        }
        m_chunks.push_back({elapsedUs, std::uint32_t(m_pages.size() - 1), std::uint32_t(m_used)});
        // With the step reset, the chunk's second write stores its whole step as the change.
        m_lastStep = 0;
    } else {
        const std::int64_t step = elapsedUs - m_lastUs;
        // Writes at 0, 5000, 10000 µs give steps 5000 and 5000. The first change is zigzag(5000) =
        // 10000, which takes two bytes. The next change is 0, which takes one byte.
        std::uint64_t bits = zigzag(step - m_lastStep);
        // Seven bits per byte, lowest first; a set high bit means another byte follows. A 64-bit
        // value needs at most ten bytes.
        while (bits >= 0x80) {
            put(std::uint8_t(bits | 0x80));
            bits >>= 7;
        }
        put(std::uint8_t(bits));
        m_lastStep = step;
    }
    put(value);
    m_lastUs = elapsedUs;
    m_lastValue = value;
    ++m_size;
}

void WriteLog::clear()
{
    // Releasing capacity, not just clearing, is what memoryBytes sees, since it counts capacities.
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_used = 0;
    m_size = 0;
    m_lastUs = 0;
    m_lastStep = 0;
    m_lastValue = 0;
}

std::size_t WriteLog::decode(std::size_t chunk, std::size_t count, Write *out) const
{
    const Chunk &head = m_chunks[chunk];
    // The last chunk may be partial. With m_size 130, chunk 2 holds 130 - 128 = 2 writes.
    count = std::min({count, kChunk, m_size - chunk * kChunk});
    const std::uint8_t *byte = m_pages[head.page]->data() + head.offset;
    std::int64_t time = head.firstUs;
    // The chunk's first write has no time bytes. step starts at 0 to mirror the reset of
    // m_lastStep in add.
    std::int64_t step = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            std::uint64_t bits = 0;
            int shift = 0;
            while (*byte & 0x80) {
                bits |= std::uint64_t(*byte++ & 0x7F) << shift;
                shift += 7;
            }
            bits |= std::uint64_t(*byte++) << shift;
            // Reverses add: the change is added to the step, then the step to the time.
            step += unzigzag(bits);
            time += step;
        }
        out[i] = {time, *byte++};
    }
    return count;
}

WriteLog::Write WriteLog::at(std::size_t index) const
{
    std::array<Write, kChunk> writes{};
    // For index 130, chunk 2 is decoded for 130 % 64 + 1 = 3 writes, and the last of them is
    // returned.
    decode(index / kChunk, index % kChunk + 1, writes.data());
    return writes[index % kChunk];
}

void WriteLog::read(std::size_t first, std::span<Write> out) const
{
    std::array<Write, kChunk> writes{};
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t index = first + done;
        // Each pass takes the rest of one chunk. For first 60 and 10 writes: chunk 0 gives skip 60
        // and take 4, then chunk 1 gives skip 0 and take 6.
        const std::size_t skip = index % kChunk;
        const std::size_t take = std::min(kChunk - skip, out.size() - done);
        decode(index / kChunk, skip + take, writes.data());
        std::copy_n(writes.begin() + std::ptrdiff_t(skip), take, out.begin() + std::ptrdiff_t(done));
        done += take;
    }
}

std::size_t WriteLog::lowerBound(std::int64_t elapsedUs) const
{
    // The first chunk that begins at or after the time; the answer lies in
    // the chunk before it or is that chunk's first write.
    const auto later = std::lower_bound(m_chunks.begin(), m_chunks.end(), elapsedUs,
                                        [](const Chunk &chunk, std::int64_t time) { return chunk.firstUs < time; });
    const auto chunk = std::size_t(later - m_chunks.begin());
    // No chunk starts before the time, so write 0 is the first at or after it. An empty log also
    // gives 0, which equals size().
    if (chunk == 0)
        return 0;
    std::array<Write, kChunk> writes{};
    const std::size_t count = decode(chunk - 1, kChunk, writes.data());
    const auto found = std::find_if(writes.begin(), writes.begin() + std::ptrdiff_t(count),
                                    [elapsedUs](const Write &write) { return write.elapsedUs >= elapsedUs; });
    // If no write in the earlier chunk reaches the time, found equals count. This yields the next
    // chunk's first index, or m_size after the last chunk.
    return (chunk - 1) * kChunk + std::size_t(found - writes.begin());
}

std::size_t WriteLog::memoryBytes() const
{
    // Each page counts in full whatever it holds, plus both vectors' capacities.
    return m_pages.size() * sizeof(Page) + m_pages.capacity() * sizeof(m_pages[0]) +
           m_chunks.capacity() * sizeof(Chunk);
}

} // namespace recording
