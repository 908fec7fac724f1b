// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording as a Value Change Dump (.vcd), the file the logic-analyzer
// programs read: one 1-bit wire per line, named by pin and signal
// ("pin15_ERROR", the data pins written "pin2_D0" … "pin9_D7", read in
// "pin2_D0_in" …), the data byte written, the status byte (and the data byte
// read in) as 8-bit vectors, the ACK count as a 32-bit one; a change only
// where a value changed; times in µs since the recording began.
//
// Every vector is dumped bit by bit ("status [0]" … "status [7]"), each bit
// the very signal of its pin where it has one: readers that take only 1-bit
// wires (and stop at a vector's multi-digit value) read the whole file, and
// those that group a vector's bits show the bus. The vectors' bits are
// declared as "tri" nets, which such a reader leaves out instead of showing
// a second lane per pin.
#pragma once

#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace recording {

// The file's text in full: for tests and small recordings.
// Throws SaveError where a row cannot be read.
[[nodiscard]] QByteArray vcdText(const SampleSource &samples, const WriteLog &writes, const QDateTime &date);

// Writes the recording to `path` through a temporary file beside it, renamed
// into place; throws SaveError. `date` is the header's date.
void saveVcd(const QString &path, const SampleSource &samples, const WriteLog &writes, const QDateTime &date);

} // namespace recording
