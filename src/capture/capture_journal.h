// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A finished capture in the journal, so that a crash before its save does
// not lose it: a journal whose header says kind=capture, with the state at
// the beginning and every change as R lines (µs from the beginning), the
// output writes as W lines and the gaps as G lines. A last R line marks the
// capture's end with the state held there; its ACK field, which a capture
// does not count, carries the median read interval in ns, which gives the
// sample rate of its .sr file. Read back, the journal gives the capture's
// samples, writes, gaps, length and rate as they were.
#pragma once

#include "capture/capture_result.h"
#include "recording/journal/journal_writer.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace capture {

// The capture's beginning on the system's clock.
[[nodiscard]] QDateTime startedAt(const CaptureResult &result);

// Writes the capture to a new journal in `folder`; the writer holds it
// (locked) until it is removed once saved or given up. Throws
// recording::JournalError.
[[nodiscard]] std::unique_ptr<recording::JournalWriter> journalCapture(const CaptureResult &result,
                                                                       const QString &folder,
                                                                       const QString &portName);

// The capture kept in the journal at `path`; throws recording::JournalError
// where it cannot be read or is no capture's.
[[nodiscard]] std::unique_ptr<CaptureResult> readCaptureJournal(const QString &path);

} // namespace capture
