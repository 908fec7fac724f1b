// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The offer at start of the recordings a crash, a kill or a power cut left
// unsaved in their journals: for each one box that says how many rows, how
// many unsaved, from when and whether the output writes are in it, and asks:
// "Wiederherstellen" (the default: it becomes the input window's unsaved
// recording), "Speichern unter…" (saved with its writes through the save
// dialog, then its journal removed) or "Verwerfen" (asked once more); a box
// closed without an answer leaves the journal for the next start. A
// journal of another version, or one that cannot be read, is named and left
// where it is, unless the user discards it.
#pragma once

#include "recording/journal/journal.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace forms {

// Takes a journal over as the input window's recording; false where it
// could not (and has said why).
using RecoverJournal = std::function<bool(const QString &path)>;

// The box's text for a left journal: its start (local time), rows, unsaved
// rows, whether it holds the output writes, why it cannot be restored now
// (not `restorable`), and the question.
[[nodiscard]] QString journalOfferText(const recording::JournalSummary &journal, bool restorable);

// Offers every journal left in `folder`, oldest first. Only the first one
// taken over becomes the recording; the later ones can be saved or discarded.
void offerLeftJournals(QWidget *parent, const RecoverJournal &recover,
                       const QString &folder = recording::journalFolder());

} // namespace forms
