// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_format.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <string_view>

namespace recording {

namespace {

// The first field of every header; parseHeader rejects any header that begins otherwise.
constexpr char kMagic[] = "velkan-journal";

// CRC-8 (polynomial 0x07) over a line's bytes before its check: a changed
// digit or a swapped pair of digits changes it.
constexpr std::array<std::uint8_t, 256> kCrcTable = [] {
    std::array<std::uint8_t, 256> table{};
    // Entry i is the CRC of the single byte i, shifted most significant bit first; crc() then
    // folds in each byte by indexing with the state xor the byte.
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
        table[i] = std::uint8_t(crc);
    }
    return table;
}();

std::uint8_t crc(const char *bytes, std::size_t count)
{
    // The CRC starts from 0 and has no final xor, so the state after some bytes can be carried on
    // with further bytes; fillerCrc relies on this.
    std::uint8_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = kCrcTable[value ^ std::uint8_t(bytes[i])];
    return value;
}

constexpr char kHex[] = "0123456789ABCDEF";

// Writes the digits right to left, zero-padded to the width: width 3 and value 42 give "042",
// while 12345 gives "345".
void putDecimal(char *at, std::size_t width, std::uint64_t value)
{
    for (std::size_t i = width; i-- > 0; value /= 10)
        at[i] = char('0' + value % 10);
}

// Like putDecimal, but in uppercase hex digits.
void putHex(char *at, std::size_t width, unsigned value)
{
    for (std::size_t i = width; i-- > 0; value >>= 4)
        at[i] = kHex[value & 0xF];
}

// Any byte that is not a digit fails the whole field, so a torn or overwritten field is not read
// as a smaller number.
std::optional<std::uint64_t> getDecimal(const char *at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        if (at[i] < '0' || at[i] > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(at[i] - '0');
    }
    return value;
}

// Only uppercase digits are accepted, which are the ones putHex writes.
std::optional<unsigned> getHex(const char *at, std::size_t width)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = at[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

// A reading's fields behind its time: the time of day, status, data,
// control, carries, ACK count and check, from the time of day's place.
constexpr std::size_t kTime = 0, kStatus = 9, kData = 12, kControl = 15, kCarries = 18, kAck = 20;

// With the field offsets above, the fields run 8 digits of time, then 2 of status, 2 of data, 2 of
// control, 1 of carries and 10 of ACK, each followed by ';'; the last ';' is at kAck + 10 = 30.
struct RowLayout {
    std::size_t kind;    // where the kind letter is; npos without one
    std::size_t elapsed; // where the elapsed time begins
    std::size_t digits;  // its digits
    std::size_t fields;  // where the time of day begins
};

// The value of `kind` for a layout without a kind letter.
constexpr std::size_t kNone = std::size_t(-1);
// Version 1 rows have no kind letter: 12 digits of elapsed ms at 0, a ';' at 12, and the fields
// from 13.
constexpr RowLayout kFirstRow{kNone, 0, 12, 13};
// Current rows have 'R' at 0 and ';' at 1, then 15 digits of elapsed µs at 2–16, a ';' at 17, and
// the fields from 18.
constexpr RowLayout kRow{0, 2, 15, 18};
// 10^15 µs is 10^9 s, about 31.7 years.
constexpr std::size_t kTimeDigits = 15; // µs in version 2: 31 years

// The line ends in two hex digits of check and a newline, so the check covers every byte before
// those last three.
constexpr std::size_t checkAt(int version) { return lineLength(version) - 3; }

// A line is sealed only if it ends in a newline and its check equals the CRC of all the bytes
// before the check.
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
    // Computed at compile time: for each of the 256 states, the state after `count` ';' bytes.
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
    // A static table for each instantiation, so each line type with its own fieldsEnd gets its
    // filler table once.
    static constexpr std::array<std::uint8_t, 256> kFiller = fillerCrc(at - fieldsEnd);
    // Example, formatWrite: 'W', ';', 15 digits at 2–16, ';' at 17 and the value at 18–19 give
    // fieldsEnd 20; the CRC of those 20 bytes is carried through the rest of the filler in one
    // lookup.
    putHex(&line[at], 2, kFiller[crc(line.data(), fieldsEnd)]);
    line.back() = '\n';
    return line;
}

std::optional<Sample> parseRow(const char *at, const RowLayout &layout, std::int64_t unitUs)
{
    const char *f = at + layout.fields;
    // Every separator, including the ';' after the ACK field, must be in place before any field is
    // read.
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
    // Ten digits reach 9,999,999,999, more than 32 bits hold; the time of day must be below
    // 86,400,000 ms.
    if (!elapsed || !time || !status || !data || !control || !carries || !ack || *ack > 0xFFFFFFFFu ||
        *time >= 24u * 3600 * 1000)
        return std::nullopt;
    // unitUs is 1000 for version 1's elapsed ms and 1 for the current µs.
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
    // An all-zero line is reported as Blank, apart from one that is damaged.
    return std::all_of(at, at + length, [](char c) { return c == '\0'; });
}

} // namespace

QString journalColumns(int version)
{
    // readable() compares the header's columns with this exact text, so any change here makes
    // existing journals unreadable.
    return version == kFirstJournalVersion
               ? QStringLiteral("elapsed_ms,ms_of_day,status,data,control,carries,ack_pulses,check")
               : QStringLiteral("kind,elapsed_us,ms_of_day,status,data,control,carries,ack_pulses,check");
}

std::string headerLine(const QDateTime &started, const QString &portName, int version, JournalKind kind)
{
    // The port's name percent-encoded: no ';' or newline of its own.
    const QByteArray port = portName.toUtf8().toPercentEncoding("/:.-_");
    // The kind field is written only for captures; without it, parseHeader leaves the kind at its
    // default.
    const QString kindField = kind == JournalKind::Capture ? QStringLiteral(";kind=capture") : QString();
    // The saved field goes out with zero counts at its full fixed width; the writer later rewrites
    // it in place at countsAt, so the header's length never changes.
    return QStringLiteral("%1;%2;start=%3;port=%4%5;saved=%6;columns=%7\n")
        .arg(QLatin1StringView(kMagic))
        .arg(version)
        // With its offset from UTC: a local time alone is ambiguous once the clocks change.
        .arg(started.toOffsetFromUtc(started.offsetFromUtc()).toString(Qt::ISODateWithMs), QString::fromLatin1(port),
             kindField, QString::fromStdString(countsField({}, version)), journalColumns(version))
        .toStdString();
}

// Version 2: saved/writes/gaps, 12 digits each, then '*' and their check,
// so that a garbled count is known as such and not taken for "all saved".
std::string countsField(const JournalCounts &counts, int version)
{
    // Version 2 is 41 bytes: 12 of saved, '/', 12 of writes, '/', 12 of gaps, '*' and 2 of check.
    // The '/' fill puts the separators at 12 and 25.
    std::string field(version == kFirstJournalVersion ? 12 : 41, '/');
    putDecimal(field.data(), 12, counts.saved);
    if (version == kFirstJournalVersion)
        return field;
    putDecimal(field.data() + 13, 12, counts.writes);
    putDecimal(field.data() + 26, 12, counts.gaps);
    field[38] = '*';
    putHex(field.data() + 39, 2, crc(field.data(), 38));
    return field;
}

namespace {

// The counts at `at` in a header of `version`, nothing where they are spoilt.
std::optional<JournalCounts> parseCounts(std::string_view head, std::size_t at, int version)
{
    const std::size_t size = version == kFirstJournalVersion ? 12 : 41;
    // A header too short to hold the field counts as spoilt.
    if (at + size > head.size())
        return std::nullopt;
    const char *f = head.data() + at;
    const auto saved = getDecimal(f, 12);
    if (version == kFirstJournalVersion)
        return saved ? std::optional<JournalCounts>(JournalCounts{std::size_t(*saved), 0, 0}) : std::nullopt;
    const auto writes = getDecimal(f + 13, 12);
    const auto gaps = getDecimal(f + 26, 12);
    const auto check = getHex(f + 39, 2);
    if (!saved || !writes || !gaps || f[12] != '/' || f[25] != '/' || f[38] != '*' || !check ||
        *check != crc(f, 38))
        return std::nullopt;
    return JournalCounts{std::size_t(*saved), std::size_t(*writes), std::size_t(*gaps)};
}

} // namespace

std::optional<ParsedHeader> parseHeader(std::span<const char> text)
{
    std::size_t end = 0;
    // The scan stops at kMaxHeaderLength, so a longer first line is no header.
    while (end < text.size() && end < kMaxHeaderLength && text[end] != '\n')
        ++end;
    if (end >= text.size() || text[end] != '\n')
        return std::nullopt;
    const QString line = QString::fromUtf8(text.data(), qsizetype(end));
    const QStringList fields = line.split(u';');
    // Only the magic and a numeric version are required; the other fields may come in any order,
    // and unknown ones are ignored.
    if (fields.size() < 2 || fields[0] != QLatin1StringView(kMagic))
        return std::nullopt;
    bool number = false;
    ParsedHeader parsed;
    parsed.header.version = fields[1].toInt(&number);
    if (!number)
        return std::nullopt;
    // Cleared so that a header without columns= compares unequal in readable().
    parsed.header.columns.clear();
    for (const QString &field : fields.mid(2)) {
        if (field.startsWith(QStringLiteral("start=")))
            parsed.header.started = QDateTime::fromString(field.mid(6), Qt::ISODateWithMs);
        else if (field.startsWith(QStringLiteral("port=")))
            parsed.header.portName = QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(5).toLatin1()));
        else if (field.startsWith(QStringLiteral("columns=")))
            parsed.header.columns = field.mid(8);
        else if (field == QStringLiteral("kind=capture"))
            parsed.header.kind = JournalKind::Capture;
    }
    // The counts: fixed characters at a place of their own, as the writer rewrites them.
    const std::string_view head(text.data(), end);
    parsed.header.countsSound = false;
    // Searched in the raw bytes rather than in the split fields, because the writer needs a byte
    // offset; 7 is the length of ";saved=".
    if (const std::size_t at = head.find(";saved="); at != std::string_view::npos) {
        const std::size_t size = parsed.header.version == kFirstJournalVersion ? 12 : 41;
        if (at + 7 + size <= head.size())
            parsed.countsAt = at + 7; // spoilt or not, the writer puts sound counts there
        if (const auto counts = parseCounts(head, at + 7, parsed.header.version)) {
            parsed.header.counts = *counts;
            parsed.header.countsSound = true;
        }
    }
    // The length includes the newline; the first line of entries begins there.
    parsed.length = end + 1;
    return parsed;
}

bool readable(const JournalHeader &header)
{
    // Only version 1 and the current version, and only with the columns exactly as journalColumns
    // gives them.
    return (header.version == kFirstJournalVersion || header.version == kJournalVersion) &&
           header.columns == journalColumns(header.version);
}

std::string formatLine(const Sample &sample, int version)
{
    const RowLayout &layout = version == kFirstJournalVersion ? kFirstRow : kRow;
    // Filled with ';' so that every separator and every unused byte is already in place.
    std::string line(lineLength(version), ';');
    if (layout.kind != kNone)
        line[layout.kind] = 'R';
    // Version 1 keeps ms, truncating: 2,500,999 µs becomes 2500.
    const std::int64_t elapsed = version == kFirstJournalVersion ? sample.elapsedUs / 1000 : sample.elapsedUs;
    // A negative elapsed time is written as 0, since putDecimal takes unsigned values.
    putDecimal(&line[layout.elapsed], layout.digits, std::uint64_t(std::max<std::int64_t>(elapsed, 0)));
    char *f = &line[layout.fields];
    putDecimal(f + kTime, 8, std::uint64_t(std::max(sample.msOfDay, 0)));
    putHex(f + kStatus, 2, sample.status);
    // A negative data value is written as "--", which parseRow turns back into -1.
    if (sample.data >= 0)
        putHex(f + kData, 2, unsigned(sample.data) & 0xFF);
    else
        f[kData] = f[kData + 1] = '-';
    putHex(f + kControl, 2, sample.control);
    // Carries has one hex digit, so only the low 4 bits are kept.
    putHex(f + kCarries, 1, sample.carries & 0xF);
    putDecimal(f + kAck, 10, sample.ackPulses);
    // The CRC runs over every byte, with no filler shortcut, so version 1 lines are checked the
    // same way.
    putHex(&line[checkAt(version)], 2, crc(line.data(), checkAt(version)));
    line.back() = '\n';
    return line;
}

std::string formatWrite(const WriteLog::Write &write)
{
    // Always in the current version's length: output writes exist only from version 2 on.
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
    // From at 2 and to at 18, each 15 digits, with the ';' between them at 17; the fields end at
    // 33.
    putDecimal(&line[2], kTimeDigits, std::uint64_t(std::max<std::int64_t>(gap.fromUs, 0)));
    putDecimal(&line[3 + kTimeDigits], kTimeDigits, std::uint64_t(std::max<std::int64_t>(gap.toUs, 0)));
    return seal<3 + 2 * kTimeDigits>(std::move(line));
}

JournalEntry parseEntry(const char *at, int version)
{
    JournalEntry entry;
    // Tested first, so that a zeroed line is not counted as a failed check.
    if (blank(at, lineLength(version))) {
        entry.kind = JournalEntry::Kind::Blank;
        return entry;
    }
    // An unsealed line, or a current-version line without ';' after its kind letter, comes back
    // with the entry's default kind.
    if (!sealed(at, version) || (version != kFirstJournalVersion && at[1] != ';'))
        return entry;
    // Version 1 holds only rows and has no kind letter.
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
        // A gap that ends before it begins is not accepted.
        if (from && to && *from <= *to && at[2 + kTimeDigits] == ';') {
            entry.kind = JournalEntry::Kind::Gap;
            entry.gap = {std::int64_t(*from), std::int64_t(*to)};
        }
    }
    return entry;
}

std::optional<Sample> parseLine(std::span<const char> line, int version)
{
    // Lines of the wrong size are refused; of the rest, only rows come back, while writes, gaps
    // and blank lines give nothing.
    if (line.size() != lineLength(version))
        return std::nullopt;
    const JournalEntry entry = parseEntry(line.data(), version);
    return entry.kind == JournalEntry::Kind::Row ? std::optional<Sample>(entry.sample) : std::nullopt;
}

} // namespace recording
