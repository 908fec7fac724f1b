// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Where a journal's rows are among its lines: the lines between them (writes,
// gaps, lines skipped as damaged) move a row away from headerLength + row *
// lineLength, so the index keeps, for every kStride-th row, its line and the
// time of the row before it. A read of rows starts at the nearest of these
// and steps over the other lines as the one pass of opening did: 16 bytes
// per 1024 rows, and a read passes at most 1023 rows it does not want.
#pragma once

#include "recording/sample.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <sys/types.h>
#include <vector>

namespace recording {

// Reads up to `count` bytes at `offset`; the count read, or -1 with errno.
ssize_t readJournalBytes(int fd, char *into, std::size_t count, off_t offset);

class RowIndex {
public:
    static constexpr std::size_t kStride = 1024;

    explicit RowIndex(int version) : m_version(version) {}
    RowIndex(RowIndex &&other) noexcept;

    // Notes that row `row` (each row once, in order) is at line `line`, and
    // the row before it at `previousUs` (the smallest time it may have).
    void add(std::size_t row, std::size_t line, std::int64_t previousUs);

    // Reads rows first … first + out.size() - 1 of the journal open at `fd`,
    // rows that exist; false where the file cannot be read or holds fewer.
    bool read(int fd, std::size_t headerLength, std::size_t first, std::span<Sample> out,
              std::vector<char> &buffer) const;

private:
    struct Mark {
        std::size_t line;
        std::int64_t previousUs;
    };
    int m_version;
    mutable std::mutex m_mutex; // add() on the recording's thread, read() on a save's
    std::vector<Mark> m_marks;
};

} // namespace recording
