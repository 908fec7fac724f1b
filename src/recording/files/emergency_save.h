// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Where a recording goes when the tool is ended without a user to ask: a new
// .csv file in $XDG_DATA_HOME/velkan/ (or ~/.local/share/velkan/), and where
// that cannot be written, in the next folder that can.
#pragma once

#include "recording/sample_source.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace recording {

// The folders to try, in order: $XDG_DATA_HOME/velkan when that is an absolute
// path; ~/.local/share/velkan, with ~ from HOME, then from the password
// database (for a process started without HOME); then the current folder.
[[nodiscard]] QStringList emergencyFolders();

// Saves the samples as "aufzeichnung-YYYYMMDD-HHMMSS.csv" (with "-2" and so on
// when that exists) in the first folder that takes it, creating the folder;
// returns the path. Throws SaveError, naming every folder tried, when none does.
QString saveEmergency(const SampleSource &samples, const QDateTime &now);

} // namespace recording
