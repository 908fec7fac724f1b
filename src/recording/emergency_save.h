// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Where a recording goes when the tool is ended without a user to ask: a new
// .csv file in $XDG_DATA_HOME/velkan/ (or ~/.local/share/velkan/).
#pragma once

#include "recording/sample.h"

#include <QDateTime>
#include <QString>
#include <span>

namespace recording {

// The folder: $XDG_DATA_HOME/velkan when that is an absolute path, else
// ~/.local/share/velkan.
[[nodiscard]] QString emergencyFolder();

// Saves the samples as "aufzeichnung-YYYYMMDD-HHMMSS.csv" (with "-2" and so on
// when that exists) in the folder, creating it; returns the path. Throws SaveError.
QString saveEmergency(std::span<const Sample> samples, const QDateTime &now);

} // namespace recording
