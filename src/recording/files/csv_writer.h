// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording as a .csv file the way German spreadsheets read it without
// asking: ";" between fields, UTF-8 with a byte-order mark, CRLF line ends.
// An existing file with the same header gets the rows appended; one with
// another header is refused and left as it is. Saved again to a file it went
// to before, a recording adds only the rows that file does not hold yet.
#pragma once

#include "recording/sample.h"
#include "recording/sample_source.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <map>

namespace recording {

enum class CsvSave { Created, Appended, Exists };

// What to do with a file that is there already.
enum class CsvTarget { AppendOrCreate, NewOnly };

// The header line with its CRLF, without the byte-order mark. A recording's
// file has the columns of columnsOf(samples); an existing file takes rows
// only with that very header.
[[nodiscard]] QByteArray csvHeader(Columns columns = {});

// The .csv files one recording was saved to, by their path with every link
// resolved, each with the number of the recording's rows it took: the file
// ends with them, numbered 1 … n. Emptied with the recording.
using CsvSaves = std::map<QString, std::size_t>;

// Writes the samples, numbered from 1, to `path` through a temporary file;
// throws SaveError when the file has another header or cannot be written.
// NewOnly never touches an existing file and gives Exists instead.
// With `saves`, a file this recording was saved to before, which still ends
// with those very rows (its last block numbered 1 … n with the recording's
// first and n-th row as they are written), gets only the rows after them,
// numbered on; any other existing file gets all rows. `saves` then holds the
// file with all rows.
CsvSave saveCsv(const QString &path, const SampleSource &samples, CsvTarget target = CsvTarget::AppendOrCreate,
                CsvSaves *saves = nullptr);

} // namespace recording
