// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Where the journals of recordings live, and the ones a process left behind:
// a journal is removed when its recording is saved or given up and the tool
// ends normally, so a journal that is still there and that no live process
// holds (each writer holds a flock on its file for its whole life) was left
// by a crash, a kill or a power cut.
#pragma once

#include "recording/journal/journal_format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

namespace recording {

// $XDG_STATE_HOME/velkan when that is an absolute path, else
// ~/.local/state/velkan, with ~ from HOME, then from the password database;
// empty where none is known.
[[nodiscard]] QString journalFolder();

// A left journal as its header and its size tell it, without reading its
// rows: quick for a day's journal. The rows are those the lines can hold
// besides the writes and gaps the header counted at the last sync, so a
// damaged line or the last second's writes may be counted as rows.
struct JournalSummary {
    QString path;
    QDateTime started;
    int version = 0;
    JournalKind kind = JournalKind::Recording;
    std::size_t rows = 0;
    std::size_t unsaved = 0;
    bool writes = false;   // version 2 keeps the output writes, and this one has some
    bool readable = false; // a journal of ours in a format this version reads
    bool allSaved = false; // every row saved by the header's sound counts: nothing to offer
    bool damaged = false;  // the header's counts spoilt or the last line torn (a damaged row shows only on reading)
};
// Throws JournalError where the file cannot be read.
[[nodiscard]] JournalSummary summarizeJournal(const QString &path);

// The journals in `folder` that no live process holds and that hold rows
// not saved, oldest first; one whose rows were all saved is removed here.
// A journal that cannot be read is listed, not readable.
[[nodiscard]] std::vector<JournalSummary> leftJournalSummaries(const QString &folder = journalFolder());
// Their paths.
[[nodiscard]] QStringList leftJournals(const QString &folder = journalFolder());

// Removes a left journal; throws JournalError where another process holds it
// or it cannot be removed.
void discardJournal(const QString &path);

// Removes the journal's file and makes that durable (syncs its folder): a
// power cut right after does not bring a saved recording back. 0, or the errno.
[[nodiscard]] int removeDurably(const QString &path);

// The suffix of a journal's file name.
inline constexpr char kJournalSuffix[] = ".journal";

} // namespace recording
