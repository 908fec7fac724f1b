// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/row_index.h"

#include "recording/journal/journal_format.h"

#include <cerrno>
#include <unistd.h>

namespace recording {

namespace {

// Lines read at once: a few MiB, a fraction of a second's work.
constexpr std::size_t kChunkLines = 1 << 16;

} // namespace

// Loops over pread because one call may return fewer bytes than asked. An interrupted call is
// retried, and the end of the file stops the loop early, so a result below count means the file
// ends there.
ssize_t readJournalBytes(int fd, char *into, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, into + done, count - done, offset + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // End of file: the short count tells the caller how much the file holds.
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

RowIndex::RowIndex(RowIndex &&other) noexcept : m_version(other.m_version)
{
    // Locks the other index while its marks move, because add() may run on another thread.
    const std::lock_guard lock(other.m_mutex);
    m_marks = std::move(other.m_marks);
}

void RowIndex::add(std::size_t row, std::size_t line, std::int64_t previousUs)
{
    // Only every kStride-th row gets a mark, so mark i belongs to row i * 1024. This holds only if
    // rows come once each and in order.
    if (row % kStride != 0)
        return;
    const std::lock_guard lock(m_mutex);
    m_marks.push_back({line, previousUs});
}

bool RowIndex::read(int fd, std::size_t headerLength, std::size_t first, std::span<Sample> out,
                    std::vector<char> &buffer) const
{
    if (out.empty())
        return true;
    Mark mark{};
    {
        const std::lock_guard lock(m_mutex);
        // There is no mark for that stride yet, so the row lies beyond what has been indexed.
        if (first / kStride >= m_marks.size())
            return false;
        mark = m_marks[first / kStride];
    }
    const std::size_t length = lineLength(m_version);
    // Counting starts at the marked row. For example, first = 2500 uses mark 2 (row 2048) and
    // passes 452 rows before filling out.
    std::size_t row = first - first % kStride;
    std::int64_t lastUs = mark.previousUs;
    std::size_t done = 0;
    for (std::size_t line = mark.line; done < out.size();) {
        buffer.resize(kChunkLines * length);
        const ssize_t got = readJournalBytes(fd, buffer.data(), buffer.size(), off_t(headerLength + line * length));
        if (got < 0)
            return false;
        // The integer division drops a torn last line.
        const std::size_t lines = std::size_t(got) / length;
        for (std::size_t i = 0; i < lines && done < out.size(); ++i) {
            const JournalEntry entry = parseEntry(buffer.data() + i * length, m_version);
            // The same rows as the pass of opening took: sound, and not back in time.
            if (entry.kind != JournalEntry::Kind::Row || entry.sample.elapsedUs < lastUs)
                continue;
            lastUs = entry.sample.elapsedUs;
            if (row++ >= first)
                out[done++] = entry.sample;
        }
        // A short chunk means the file ends here; a full one may be followed by more lines.
        if (lines < kChunkLines)
            break;
        line += lines;
    }
    return done == out.size();
}

} // namespace recording
