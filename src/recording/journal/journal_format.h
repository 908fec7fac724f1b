// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The journal file a recording is written to while it grows: one header line
// naming the format, the recording's start, the port, its counts and the
// columns, then lines of one fixed length, each ending in a check of its
// bytes and a newline: a line cut short or garbled (a power cut can leave
// zeros where the data was not yet on the disk, a disk can flip a bit) is
// told from a whole one on reading, and the lines after it are found at
// their places all the same.
//
// Version 1 holds readings only (elapsed ms). Version 2 holds three kinds of
// line, told by their first letter: R a reading, W a write of the data
// register, G a stretch without a reading, all times in µs. One length for
// every kind keeps every line at headerLength + n * lineLength, so a reader
// steps over a bad line without searching for the next one.
#pragma once

#include "recording/gap_list.h"
#include "recording/sample.h"
#include "recording/write_log.h"

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace recording {

inline constexpr int kFirstJournalVersion = 1; // readings only, in ms
inline constexpr int kJournalVersion = 2;      // what new journals are written in

// The bytes of one line of `version`.
[[nodiscard]] constexpr std::size_t lineLength(int version) { return version == kFirstJournalVersion ? 47 : 52; }
inline constexpr std::size_t kLineLength = lineLength(kJournalVersion);
inline constexpr std::size_t kMaxLineLength = 52;
// A header longer than this is no journal of ours.
inline constexpr std::size_t kMaxHeaderLength = 4096;

// A journal that cannot be created, opened, read or written, in German.
class JournalError : public std::runtime_error {
public:
    explicit JournalError(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

// The counts a header keeps, rewritten in place as the recording goes on.
struct JournalCounts {
    // The rows saved to a file (or given up) at the last look: a journal whose
    // rows are all saved holds nothing to recover.
    std::size_t saved = 0;
    // The writes and gaps on disk at the last look (version 2): with the
    // file's size they give the rows without reading them.
    std::size_t writes = 0;
    std::size_t gaps = 0;
    friend bool operator==(const JournalCounts &, const JournalCounts &) = default;
};

// What a journal keeps: a recording of the input window, or a fast capture
// (its changes as readings, its writes and gaps), told by the header's
// field kind=capture; a header without it is a recording's.
enum class JournalKind { Recording, Capture };

struct JournalHeader {
    int version = kJournalVersion;
    JournalKind kind = JournalKind::Recording;
    QDateTime started; // when the recording began, with its offset from UTC
    QString portName;
    QString columns; // the names of a line's fields, as its version writes them
    JournalCounts counts;
    // False where the counts' check does not hold (or the digits are spoilt):
    // the counts are then zero, nothing is taken as saved.
    bool countsSound = true;
};

// The columns lines of `version` have.
[[nodiscard]] QString journalColumns(int version = kJournalVersion);

// The header line of `version`, newline included.
[[nodiscard]] std::string headerLine(const QDateTime &started, const QString &portName,
                                     int version = kJournalVersion, JournalKind kind = JournalKind::Recording);
// The counts' characters in a header of `version`, for rewriting them in
// place (version 1: the saved count's 12 digits only).
[[nodiscard]] std::string countsField(const JournalCounts &counts, int version = kJournalVersion);

// The header at the beginning of `text` and its length with the newline;
// nothing where `text` does not begin with a journal's header.
struct ParsedHeader {
    JournalHeader header;
    std::size_t length = 0;
    std::size_t countsAt = 0; // where the counts' characters begin; 0 without them
};
[[nodiscard]] std::optional<ParsedHeader> parseHeader(std::span<const char> text);

// Whether a journal of `header` has lines this version reads.
[[nodiscard]] bool readable(const JournalHeader &header);

[[nodiscard]] std::string formatLine(const Sample &sample, int version = kJournalVersion);
[[nodiscard]] std::string formatWrite(const WriteLog::Write &write);
[[nodiscard]] std::string formatGap(const Gap &gap);

// One line read back.
struct JournalEntry {
    enum class Kind { Row, Write, Gap, Blank, Bad };
    Kind kind = Kind::Bad; // Blank: all zero bytes, never written
    Sample sample;
    WriteLog::Write write{};
    Gap gap{};
};
// The line of `version` at `line` (lineLength(version) bytes).
[[nodiscard]] JournalEntry parseEntry(const char *line, int version);
// The sample of a whole, unspoilt reading line.
[[nodiscard]] std::optional<Sample> parseLine(std::span<const char> line, int version = kJournalVersion);

} // namespace recording
