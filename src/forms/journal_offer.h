// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The offer at start of the recordings a crash, a kill or a power cut left
// unsaved in their journals: one box lists them all, each with how many
// rows, how many unsaved, from when and whether the output writes are in
// it, and a choice each. A recording: "Wiederherstellen" (it becomes the
// input window's unsaved recording; one only, the first by default), "Speichern
// unter…" (saved with its writes through the save dialog, then its journal
// removed), "Verwerfen" or "Behalten" (left for the next start, the default
// of the others). A fast capture: "Öffnen" (the default, where the caller can
// open one), "Verwerfen", "Behalten". A journal of another version, or one
// that cannot be read, is named and kept unless discarded. All discarded
// journals are asked for once more together; the box closed without an
// answer keeps them all. One whose choice failed or was cancelled is offered
// again. Restoring and saving show how far the reading of the rows is.
#pragma once

#include "recording/journal/journal.h"
#include "recording/journal/journal_scan.h"

#include <QString>
#include <functional>

class QWidget;

namespace forms {

// Takes a journal over as the input window's recording, telling `progress`
// how far its reading is; false where it could not (and has said why).
using RecoverJournal = std::function<bool(const QString &path, const recording::ScanProgress &progress)>;
// Opens a fast capture's journal; false where it could not (and has said why).
using OpenCapture = std::function<bool(const QString &path)>;

// The box's text for one left journal: its start (local time), rows, unsaved
// rows, whether it holds the output writes, why it cannot be restored now
// (not `restorable`), and the question.
[[nodiscard]] QString journalOfferText(const recording::JournalSummary &journal, bool restorable);

// Offers every journal left in `folder`, oldest first, in one box. Without
// `openCapture` a capture's journal can only be kept or discarded.
void offerLeftJournals(QWidget *parent, const RecoverJournal &recover,
                       const QString &folder = recording::journalFolder(), const OpenCapture &openCapture = {});

} // namespace forms
