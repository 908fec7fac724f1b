// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The offer at start of the recordings a crash, a kill or a power cut left
// unsaved in their journals: for each one box, "Wiederherstellen" (it
// becomes the input window's unsaved recording), "Speichern unter…" (saved
// through the save dialog, then its journal removed) or "Verwerfen"; a box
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

// The box's text for a journal begun at `started` (local time) with `rows` rows.
[[nodiscard]] QString journalOfferText(const QDateTime &started, std::size_t rows);

// Offers every journal left in `folder`, oldest first. Only the first one
// taken over becomes the recording; the later ones can be saved or discarded.
void offerLeftJournals(QWidget *parent, const RecoverJournal &recover,
                       const QString &folder = recording::journalFolder());

} // namespace forms
