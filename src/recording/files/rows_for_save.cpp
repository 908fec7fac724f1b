// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/rows_for_save.h"

#include "recording/files/atomic_file.h"

#include <QFileInfo>

namespace recording {

void readRowsForSave(const SampleSource &samples, std::size_t first, std::span<Sample> out, const QString &target)
{
    if (samples.read(first, out))
        return;
    // Rows are counted from 1, as in the files.
    throw SaveError(QStringLiteral("Die Aufzeichnung konnte nicht als „%1“ gespeichert werden: die Zeilen %2 "
                                   "bis %3 der Aufzeichnung ließen sich nicht lesen.")
                        .arg(QFileInfo(target).fileName())
                        .arg(first + 1)
                        .arg(first + out.size()));
}

} // namespace recording
