// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A journal file opened read-only, seen as a recording: its sound rows (a
// spoilt line or a torn tail is skipped and counted, the rows after it are
// kept), the writes and gaps it holds, its start and its port from the
// header. Opening reads the rows once; later reads go by the row index.
#pragma once

#include "recording/journal/journal_format.h"
#include "recording/journal/journal_scan.h"
#include "recording/sample_source.h"
#include "os/unique_fd.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

namespace recording {

class JournalReader : public SampleSource {
public:
    // Opens the journal and finds its rows, telling `progress` how far it
    // is; throws JournalError where the file cannot be read or holds no
    // journal's header.
    explicit JournalReader(const QString &path, const ScanProgress &progress = {});

    [[nodiscard]] std::size_t size() const override { return m_scan ? m_scan->rows : 0; }
    // False where the file cannot be read there.
    [[nodiscard]] bool read(std::size_t first, std::span<Sample> out) const override;
    bool readRows(std::size_t first, std::span<Sample> out) const;
    [[nodiscard]] Columns columns() const override { return m_scan ? m_scan->columns : Columns{}; }

    [[nodiscard]] QDateTime started() const { return m_header.started; }
    [[nodiscard]] QString portName() const { return m_header.portName; }
    [[nodiscard]] int version() const { return m_header.version; }
    // A journal of another version of the tool, with other columns: its rows
    // are not read (size() is 0).
    [[nodiscard]] bool foreign() const { return !readable(m_header); }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] std::size_t headerLength() const { return m_headerLength; }
    // Where the header's counts begin (0: it has none).
    [[nodiscard]] std::size_t countsAt() const { return m_countsAt; }
    [[nodiscard]] JournalCounts counts() const { return m_header.counts; }
    // The rows saved to a file before the journal was left, at most size();
    // 0 where the header's count is spoilt or more than the file holds.
    [[nodiscard]] std::size_t savedRows() const;
    // The last sound row, if any.
    [[nodiscard]] std::optional<Sample> last() const { return m_scan ? m_scan->last : std::nullopt; }
    // Lines skipped as damaged.
    [[nodiscard]] std::size_t badLines() const { return m_scan ? m_scan->badLines : 0; }
    // The line slots the file holds: new lines go behind them.
    [[nodiscard]] std::size_t lines() const { return m_scan ? m_scan->lines : 0; }
    [[nodiscard]] const WriteLog &writes() const { return m_scan->writes; }
    [[nodiscard]] const GapList &gaps() const { return m_scan->gaps; }
    // Hands the scan over (its index, writes and gaps) to a writer.
    [[nodiscard]] JournalScan takeScan() { return std::move(*m_scan); }

private:
    QString m_path;
    os::UniqueFd m_fd;
    JournalHeader m_header;
    std::size_t m_headerLength = 0;
    std::size_t m_countsAt = 0;
    std::optional<JournalScan> m_scan;
    mutable std::vector<char> m_buffer;
};

} // namespace recording
