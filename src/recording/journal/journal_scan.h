// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The one pass over a journal's lines when it is opened: every sound row is
// taken and indexed, every write and gap kept, a line that is spoilt (a
// flipped bit, a torn write) or a row whose time goes back is skipped and
// counted, and the lines after it are read on. Lines of zero bytes were
// never written (a power cut before the disk had them) and are not counted.
#pragma once

#include "recording/gap_list.h"
#include "recording/journal/row_index.h"
#include "recording/sample.h"
#include "recording/write_log.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace recording {

struct JournalScan {
    explicit JournalScan(int version) : index(version) {}
    RowIndex index;
    std::size_t rows = 0;
    std::size_t lines = 0; // the line slots the file holds, a torn last one included
    std::size_t badLines = 0;
    Columns columns;
    std::optional<Sample> last;
    WriteLog writes;
    GapList gaps;
};

// Bytes read of all, as the pass goes.
using ScanProgress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the lines of the journal open at `fd` behind a header of
// `headerLength`; nothing where the file cannot be read (errno is kept).
[[nodiscard]] std::optional<JournalScan> scanJournal(int fd, std::size_t headerLength, int version,
                                                     const ScanProgress &progress = {});

} // namespace recording
