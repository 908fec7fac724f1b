// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The journal file a recording is written to while it grows: one header line
// naming the format, the recording's start, the port and the columns, then
// one line of kLineLength bytes per sample, so that row i begins at
// headerLength + i * kLineLength. A line ends in a check of its bytes and a
// newline: a line cut short or garbled (a power cut can leave zeros where
// the data was not yet on the disk) is told from a whole one on reading.
#pragma once

#include "recording/sample.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace recording {

// Elapsed ms (12 digits), time of day ms (8), status (2 hex), data byte
// (2 hex, "--" without), control (2 hex), carries (1 hex), ACK count (10),
// check (2 hex), separated by ';', newline.
inline constexpr std::size_t kLineLength = 47;
inline constexpr int kJournalVersion = 1;
// The digits of the header's count of saved rows, rewritten in place.
inline constexpr std::size_t kSavedDigits = 12;
// A header longer than this is no journal of ours.
inline constexpr std::size_t kMaxHeaderLength = 4096;

// A journal that cannot be created, opened, read or written, in German.
class JournalError : public std::runtime_error {
public:
    explicit JournalError(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

struct JournalHeader {
    int version = kJournalVersion;
    QDateTime started; // when the recording began, with its offset from UTC
    QString portName;
    QString columns; // the names of a line's fields, as this version writes them
    // The rows saved to a file (or given up) at the last look: a journal whose
    // rows are all saved holds nothing to recover.
    std::size_t saved = 0;
};

// The columns this version's lines have.
[[nodiscard]] QString journalColumns();

// The header line, newline included.
[[nodiscard]] std::string headerLine(const QDateTime &started, const QString &portName);
// The saved count's digits in the header, for rewriting them in place.
[[nodiscard]] std::array<char, kSavedDigits> savedDigits(std::size_t saved);

// The header at the beginning of `text` and its length with the newline;
// nothing where `text` does not begin with a journal's header.
struct ParsedHeader {
    JournalHeader header;
    std::size_t length = 0;
    std::size_t savedAt = 0; // where the saved count's digits begin; 0 without them
};
[[nodiscard]] std::optional<ParsedHeader> parseHeader(std::span<const char> text);

// Whether a journal of `header` has lines this version reads.
[[nodiscard]] bool readable(const JournalHeader &header);

using JournalLine = std::array<char, kLineLength>;
[[nodiscard]] JournalLine formatLine(const Sample &sample);
// The sample of a whole, unspoilt line.
[[nodiscard]] std::optional<Sample> parseLine(std::span<const char, kLineLength> line);

} // namespace recording
