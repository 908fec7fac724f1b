// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Where the journals of recordings live, and the ones a process left behind:
// a journal is removed when its recording is saved or given up and the tool
// ends normally, so a journal that is still there and that no live process
// holds (each writer holds a flock on its file for its whole life) was left
// by a crash, a kill or a power cut.
#pragma once

#include <QString>
#include <QStringList>

namespace recording {

// $XDG_STATE_HOME/velkan when that is an absolute path, else
// ~/.local/state/velkan, with ~ from HOME, then from the password database;
// empty where none is known.
[[nodiscard]] QString journalFolder();

// The journals in `folder` that no live process holds and that hold rows
// not saved, oldest first; one whose rows were all saved is removed here.
[[nodiscard]] QStringList leftJournals(const QString &folder = journalFolder());

// Removes a left journal; throws JournalError where another process holds it
// or it cannot be removed.
void discardJournal(const QString &path);

// The suffix of a journal's file name.
inline constexpr char kJournalSuffix[] = ".journal";

} // namespace recording
