// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/save_by_suffix.h"

#include "recording/files/stale_temporaries.h"
#include "recording/files/vcd_writer.h"
#include "recording/files/xlsx_writer.h"

#include <QDateTime>

namespace recording {

void saveBySuffix(const QString &path, const SampleSource &samples, const WriteLog &writes, CsvSaves *csvSaves,
                  const GapList *gaps)
{
    // What a killed save left there goes before this one adds its own.
    removeStaleTemporaries(path);
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        saveCsv(path, samples, CsvTarget::AppendOrCreate, csvSaves);
    else if (path.endsWith(QStringLiteral(".vcd"), Qt::CaseInsensitive))
        saveVcd(path, samples, writes, QDateTime::currentDateTime(), gaps);
    else
        saveXlsx(path, samples);
}

} // namespace recording
