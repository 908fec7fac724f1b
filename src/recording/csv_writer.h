// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording as a .csv file the way German spreadsheets read it without
// asking: ";" between fields, UTF-8 with a byte-order mark, CRLF line ends.
// An existing file with the same header gets the rows appended; one with
// another header is refused and left as it is.
#pragma once

#include "recording/sample.h"

#include <QByteArray>
#include <QString>
#include <span>

namespace recording {

enum class CsvSave { Created, Appended, Exists };

// What to do with a file that is there already.
enum class CsvTarget { AppendOrCreate, NewOnly };

// The header line with its CRLF, without the byte-order mark. A recording's
// file has the columns of columnsOf(samples); an existing file takes rows
// only with that very header.
[[nodiscard]] QByteArray csvHeader(Columns columns = {});

// Writes the samples, numbered from 1, to `path` through a temporary file;
// throws SaveError when the file has another header or cannot be written.
// NewOnly never touches an existing file and gives Exists instead.
CsvSave saveCsv(const QString &path, std::span<const Sample> samples,
                CsvTarget target = CsvTarget::AppendOrCreate);

} // namespace recording
