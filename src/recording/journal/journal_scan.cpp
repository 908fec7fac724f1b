// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_scan.h"

#include "recording/journal/journal_format.h"

#include <limits>
#include <sys/stat.h>
#include <vector>

namespace recording {

namespace {

// Lines read at once; a full chunk means more may follow.
constexpr std::size_t kChunkLines = 1 << 16;

// Takes one line into the scan.
void take(JournalScan &scan, const JournalEntry &entry, std::size_t line, std::int64_t &lastRowUs)
{
    switch (entry.kind) {
    case JournalEntry::Kind::Row:
        // A row earlier than the last one taken is counted bad and leaves lastRowUs as it was, so
        // the rows after it are still measured against the last sound row.
        if (entry.sample.elapsedUs < lastRowUs) {
            ++scan.badLines; // back in time: no row of this recording
            return;
        }
        // The index gets the row's number, its line and the time of the row before it (the int64
        // minimum for the first).
        scan.index.add(scan.rows, line, lastRowUs);
        lastRowUs = entry.sample.elapsedUs;
        scan.columns.include(entry.sample);
        scan.last = entry.sample;
        ++scan.rows;
        return;
    case JournalEntry::Kind::Write:
        // Writes are checked against the last write kept, gaps not at all; a blank line is neither
        // kept nor counted.
        if (!scan.writes.empty() && entry.write.elapsedUs < scan.writes.last().elapsedUs) {
            ++scan.badLines;
            return;
        }
        scan.writes.add(entry.write.elapsedUs, entry.write.value);
        return;
    case JournalEntry::Kind::Gap:
        scan.gaps.add(entry.gap);
        return;
    case JournalEntry::Kind::Blank:
        return;
    case JournalEntry::Kind::Bad:
        ++scan.badLines;
        return;
    }
}

} // namespace

std::optional<JournalScan> scanJournal(int fd, std::size_t headerLength, int version, const ScanProgress &progress)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    // The size serves only the progress; a negative st_size counts as 0.
    const std::size_t size = std::size_t(std::max<off_t>(info.st_size, 0));
    const std::size_t length = lineLength(version);
    JournalScan scan(version);
    std::int64_t lastRowUs = std::numeric_limits<std::int64_t>::min();
    std::vector<char> buffer(kChunkLines * length);
    for (std::size_t line = 0;; ) {
        const ssize_t got = readJournalBytes(fd, buffer.data(), buffer.size(), off_t(headerLength + line * length));
        // A read error drops the whole scan, even the lines taken so far.
        if (got < 0)
            return std::nullopt;
        const std::size_t lines = std::size_t(got) / length;
        for (std::size_t i = 0; i < lines; ++i)
            take(scan, parseEntry(buffer.data() + i * length, version), line + i, lastRowUs);
        line += lines;
        scan.lines = line + (std::size_t(got) % length != 0 ? 1 : 0); // a torn last line keeps its slot
        if (progress)
            progress(std::min(headerLength + line * length, size), size);
        if (lines < kChunkLines)
            break;
    }
    return scan;
}

} // namespace recording
