// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording saved in the format its file name's suffix names: .csv, .vcd,
// any other as an .xlsx workbook (the save dialog has put a suffix on it).
#pragma once

#include "recording/files/csv_writer.h"
#include "recording/gap_list.h"
#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <QString>

namespace recording {

// Writes the samples to `path`: a .csv (case aside) appended to or created,
// with `csvSaves` as saveCsv takes it; a .vcd with the data register's
// `writes`, the stretches without a reading (`gaps`, where given) as its
// `gap` wire and the time of the save as its date; else an .xlsx. Temporary
// files that killed saves left beside it are removed first. Throws
// SaveError.
void saveBySuffix(const QString &path, const SampleSource &samples, const WriteLog &writes,
                  CsvSaves *csvSaves = nullptr, const GapList *gaps = nullptr);

} // namespace recording
