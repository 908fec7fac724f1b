// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The progress of reading a journal's rows (restoring it, saving it from the
// offer): a dialog with the rows read of all, shown once the reading lasts,
// that keeps the windows answering by handling events at most every 50 ms
// and closes once every row is read.
#pragma once

#include "recording/journal/journal_scan.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <cstddef>

namespace forms {

class ReadingProgress {
public:
    // For a journal of about `rows` rows.
    ReadingProgress(QWidget *parent, std::size_t rows);

    // What the reading calls as it goes: bytes read of all.
    [[nodiscard]] recording::ScanProgress callback();

private:
    void show(std::size_t done, std::size_t total);

    QProgressDialog m_dialog;
    QElapsedTimer m_since; // since the dialog's last turn
    std::size_t m_rows;
};

} // namespace forms
