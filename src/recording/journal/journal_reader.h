// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A journal file opened read-only, seen as a recording: its rows from the
// first to the last whole, unspoilt line (a torn or garbled tail is left
// out), its start and its port from the header.
#pragma once

#include "recording/journal/journal_format.h"
#include "recording/sample_source.h"
#include "os/unique_fd.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace recording {

// Reads the samples first … first + out.size() - 1 of the journal open at
// `fd` (rows after a header of `headerLength` bytes) into `out`; `buffer` is
// the caller's, kept between calls. False when the file cannot be read there
// or a line is spoilt; `out` then holds zeros where rows were missing.
bool readJournalRows(int fd, std::size_t headerLength, std::size_t first, std::span<Sample> out,
                     std::vector<char> &buffer);

class JournalReader : public SampleSource {
public:
    // Opens the journal and finds its whole rows; throws JournalError where
    // the file cannot be read or holds no journal's header.
    explicit JournalReader(const QString &path);

    [[nodiscard]] std::size_t size() const override { return m_rows; }
    [[nodiscard]] bool read(std::size_t first, std::span<Sample> out) const override;
    [[nodiscard]] Columns columns() const override { return m_columns; }

    [[nodiscard]] QDateTime started() const { return m_header.started; }
    [[nodiscard]] QString portName() const { return m_header.portName; }
    // A journal of another version of the tool, with other columns: its rows
    // are not read (size() is 0).
    [[nodiscard]] bool foreign() const { return !readable(m_header); }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] std::size_t headerLength() const { return m_headerLength; }
    // Where the header's saved count begins (0: it has none).
    [[nodiscard]] std::size_t savedAt() const { return m_savedAt; }
    // The rows saved to a file before the journal was left, at most size().
    [[nodiscard]] std::size_t savedRows() const { return std::min(m_header.saved, m_rows); }
    // The last whole row, if any.
    [[nodiscard]] std::optional<Sample> last() const { return m_last; }

private:
    QString m_path;
    os::UniqueFd m_fd;
    JournalHeader m_header;
    std::size_t m_headerLength = 0;
    std::size_t m_savedAt = 0;
    std::size_t m_rows = 0;
    Columns m_columns;
    std::optional<Sample> m_last;
    mutable std::vector<char> m_buffer;
};

} // namespace recording
