// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A capture as a .csv file, the way German spreadsheets read it (";" between
// fields, UTF-8 with a byte-order mark, CRLF): one row per change, its time in
// µs since the beginning (a recording's file has whole ms, too coarse here),
// the status byte, one column per status pin, the data byte where it was
// read, and "Lücke" 1 where the change was first seen after a gap, so its
// true time lies somewhere in that gap. Written whole or not at all; an
// existing file is replaced.
#pragma once

#include "recording/gap_list.h"
#include "recording/sample_source.h"

#include <QByteArray>
#include <QString>

namespace recording {

[[nodiscard]] QByteArray changeCsvHeader(const Columns &columns);

// Throws SaveError.
void saveChangeCsv(const QString &path, const SampleSource &samples, const GapList &gaps);

} // namespace recording
