// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The journal's lines: readings, writes and gaps, each sealed by its check.
#include "recording/journal/journal_digits.h"
#include "recording/journal/journal_format.h"

#include <algorithm>
#include <string_view>

namespace recording {

using namespace journal_digits;

namespace {

// A reading's fields behind its time: the time of day, status, data,
// control, carries, ACK count and check, from the time of day's place.
constexpr std::size_t kTime = 0, kStatus = 9, kData = 12, kControl = 15, kCarries = 18, kAck = 20;

struct RowLayout {
    std::size_t kind;    // where the kind letter is; npos without one
    std::size_t elapsed; // where the elapsed time begins
    std::size_t digits;  // its digits
    std::size_t fields;  // where the time of day begins
};

constexpr std::size_t kNone = std::size_t(-1);
constexpr RowLayout kFirstRow{kNone, 0, 12, 13};
constexpr RowLayout kRow{0, 2, 15, 18};
constexpr std::size_t kTimeDigits = 15; // µs in version 2: 31 years

constexpr std::size_t checkAt(int version) { return lineLength(version) - 3; }

bool sealed(const char *at, int version)
{
    const std::size_t length = lineLength(version);
    if (at[length - 1] != '\n')
        return false;
    const auto check = getHex(at + checkAt(version), 2);
    return check && *check == crc(at, checkAt(version));
}

// The check's state after `count` filler bytes (';') from each state: the
// filler behind a short line's last field is taken in one step, not byte
// by byte (it was most of an output write's line's cost).
constexpr std::array<std::uint8_t, 256> fillerCrc(std::size_t count)
{
    std::array<std::uint8_t, 256> after{};
    for (unsigned state = 0; state < 256; ++state) {
        std::uint8_t value = std::uint8_t(state);
        for (std::size_t i = 0; i < count; ++i)
            value = kCrcTable[value ^ std::uint8_t(';')];
        after[state] = value;
    }
    return after;
}

// Puts the check and the end into a line of the current version whose
// bytes from `fieldsEnd` to the check are all filler.
template <std::size_t fieldsEnd>
std::string seal(std::string line)
{
    constexpr std::size_t at = checkAt(kJournalVersion);
    static constexpr std::array<std::uint8_t, 256> kFiller = fillerCrc(at - fieldsEnd);
    putHex(&line[at], 2, kFiller[crc(line.data(), fieldsEnd)]);
    line.back() = '\n';
    return line;
}

std::optional<Sample> parseRow(const char *at, const RowLayout &layout, std::int64_t unitUs)
{
    const char *f = at + layout.fields;
    for (const std::size_t separator : {kStatus - 1, kData - 1, kControl - 1, kCarries - 1, kAck - 1, kAck + 10})
        if (f[separator] != ';')
            return std::nullopt;
    if (at[layout.fields - 1] != ';')
        return std::nullopt;
    const auto elapsed = getDecimal(at + layout.elapsed, layout.digits);
    const auto time = getDecimal(f + kTime, 8);
    const auto status = getHex(f + kStatus, 2);
    const bool noData = f[kData] == '-' && f[kData + 1] == '-';
    const auto data = noData ? std::optional<unsigned>(0) : getHex(f + kData, 2);
    const auto control = getHex(f + kControl, 2);
    const auto carries = getHex(f + kCarries, 1);
    const auto ack = getDecimal(f + kAck, 10);
    if (!elapsed || !time || !status || !data || !control || !carries || !ack || *ack > 0xFFFFFFFFu ||
        *time >= 24u * 3600 * 1000)
        return std::nullopt;
    return Sample{std::int64_t(*elapsed) * unitUs,
                  std::int32_t(*time),
                  std::uint8_t(*status),
                  noData ? std::int16_t(-1) : std::int16_t(*data),
                  std::uint8_t(*control),
                  std::uint8_t(*carries),
                  std::uint32_t(*ack)};
}

bool blank(const char *at, std::size_t length)
{
    return std::all_of(at, at + length, [](char c) { return c == '\0'; });
}

} // namespace

std::string formatLine(const Sample &sample, int version)
{
    const RowLayout &layout = version == kFirstJournalVersion ? kFirstRow : kRow;
    std::string line(lineLength(version), ';');
    if (layout.kind != kNone)
        line[layout.kind] = 'R';
    const std::int64_t elapsed = version == kFirstJournalVersion ? sample.elapsedUs / 1000 : sample.elapsedUs;
    putDecimal(&line[layout.elapsed], layout.digits, std::uint64_t(std::max<std::int64_t>(elapsed, 0)));
    char *f = &line[layout.fields];
    putDecimal(f + kTime, 8, std::uint64_t(std::max(sample.msOfDay, 0)));
    putHex(f + kStatus, 2, sample.status);
    if (sample.data >= 0)
        putHex(f + kData, 2, unsigned(sample.data) & 0xFF);
    else
        f[kData] = f[kData + 1] = '-';
    putHex(f + kControl, 2, sample.control);
    putHex(f + kCarries, 1, sample.carries & 0xF);
    putDecimal(f + kAck, 10, sample.ackPulses);
    putHex(&line[checkAt(version)], 2, crc(line.data(), checkAt(version)));
    line.back() = '\n';
    return line;
}

std::string formatWrite(const WriteLog::Write &write)
{
    std::string line(kLineLength, ';');
    line[0] = 'W';
    putDecimal(&line[2], kTimeDigits, std::uint64_t(std::max<std::int64_t>(write.elapsedUs, 0)));
    putHex(&line[3 + kTimeDigits], 2, write.value);
    return seal<5 + kTimeDigits>(std::move(line));
}

std::string formatGap(const Gap &gap)
{
    std::string line(kLineLength, ';');
    line[0] = 'G';
    putDecimal(&line[2], kTimeDigits, std::uint64_t(std::max<std::int64_t>(gap.fromUs, 0)));
    putDecimal(&line[3 + kTimeDigits], kTimeDigits, std::uint64_t(std::max<std::int64_t>(gap.toUs, 0)));
    return seal<3 + 2 * kTimeDigits>(std::move(line));
}

JournalEntry parseEntry(const char *at, int version)
{
    JournalEntry entry;
    if (blank(at, lineLength(version))) {
        entry.kind = JournalEntry::Kind::Blank;
        return entry;
    }
    if (!sealed(at, version) || (version != kFirstJournalVersion && at[1] != ';'))
        return entry;
    const char kind = version == kFirstJournalVersion ? 'R' : at[0];
    if (kind == 'R') {
        const auto sample = parseRow(at, version == kFirstJournalVersion ? kFirstRow : kRow,
                                     version == kFirstJournalVersion ? 1000 : 1);
        if (sample) {
            entry.kind = JournalEntry::Kind::Row;
            entry.sample = *sample;
        }
    } else if (kind == 'W') {
        const auto time = getDecimal(at + 2, kTimeDigits);
        const auto value = getHex(at + 3 + kTimeDigits, 2);
        if (time && value && at[2 + kTimeDigits] == ';') {
            entry.kind = JournalEntry::Kind::Write;
            entry.write = {std::int64_t(*time), std::uint8_t(*value)};
        }
    } else if (kind == 'G') {
        const auto from = getDecimal(at + 2, kTimeDigits);
        const auto to = getDecimal(at + 3 + kTimeDigits, kTimeDigits);
        if (from && to && *from <= *to && at[2 + kTimeDigits] == ';') {
            entry.kind = JournalEntry::Kind::Gap;
            entry.gap = {std::int64_t(*from), std::int64_t(*to)};
        }
    }
    return entry;
}

std::optional<Sample> parseLine(std::span<const char> line, int version)
{
    if (line.size() != lineLength(version))
        return std::nullopt;
    const JournalEntry entry = parseEntry(line.data(), version);
    return entry.kind == JournalEntry::Kind::Row ? std::optional<Sample>(entry.sample) : std::nullopt;
}

} // namespace recording
