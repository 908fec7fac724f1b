// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_format.h"

#include <QByteArray>
#include <QList>
#include <string_view>

namespace recording {

namespace {

constexpr char kMagic[] = "velkan-journal";

// CRC-8 (polynomial 0x07) over a line's bytes before its check: a changed
// digit or a swapped pair of digits changes it.
constexpr std::array<std::uint8_t, 256> kCrcTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
        table[i] = std::uint8_t(crc);
    }
    return table;
}();

constexpr std::size_t kCheckAt = kLineLength - 3; // two hex digits, then the newline

std::uint8_t crc(const char *bytes, std::size_t count)
{
    std::uint8_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = kCrcTable[value ^ std::uint8_t(bytes[i])];
    return value;
}

constexpr char kHex[] = "0123456789ABCDEF";

void putDecimal(char *at, std::size_t width, std::uint64_t value)
{
    for (std::size_t i = width; i-- > 0; value /= 10)
        at[i] = char('0' + value % 10);
}

void putHex(char *at, std::size_t width, unsigned value)
{
    for (std::size_t i = width; i-- > 0; value >>= 4)
        at[i] = kHex[value & 0xF];
}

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

// Field offsets within a line.
constexpr std::size_t kElapsed = 0, kTime = 13, kStatus = 22, kData = 25, kControl = 28, kCarries = 31,
                      kAck = 33;

} // namespace

QString journalColumns()
{
    return QStringLiteral("elapsed_ms,ms_of_day,status,data,control,carries,ack_pulses,check");
}

std::string headerLine(const QDateTime &started, const QString &portName)
{
    // The port's name percent-encoded: no ';' or newline of its own.
    const QByteArray port = portName.toUtf8().toPercentEncoding("/:.-_");
    const auto saved = savedDigits(0);
    return QStringLiteral("%1;%2;start=%3;port=%4;saved=%5;columns=%6\n")
        .arg(QLatin1StringView(kMagic))
        .arg(kJournalVersion)
        // With its offset from UTC: a local time alone is ambiguous once the clocks change.
        .arg(started.toOffsetFromUtc(started.offsetFromUtc()).toString(Qt::ISODateWithMs), QString::fromLatin1(port),
             QString::fromLatin1(saved.data(), qsizetype(saved.size())), journalColumns())
        .toStdString();
}

std::array<char, kSavedDigits> savedDigits(std::size_t saved)
{
    std::array<char, kSavedDigits> digits{};
    putDecimal(digits.data(), digits.size(), saved);
    return digits;
}

std::optional<ParsedHeader> parseHeader(std::span<const char> text)
{
    std::size_t end = 0;
    while (end < text.size() && end < kMaxHeaderLength && text[end] != '\n')
        ++end;
    if (end >= text.size() || text[end] != '\n')
        return std::nullopt;
    const QString line = QString::fromUtf8(text.data(), qsizetype(end));
    const QStringList fields = line.split(u';');
    if (fields.size() < 2 || fields[0] != QLatin1StringView(kMagic))
        return std::nullopt;
    bool number = false;
    ParsedHeader parsed;
    parsed.header.version = fields[1].toInt(&number);
    if (!number)
        return std::nullopt;
    parsed.header.columns.clear();
    for (const QString &field : fields.mid(2)) {
        if (field.startsWith(QStringLiteral("start=")))
            parsed.header.started = QDateTime::fromString(field.mid(6), Qt::ISODateWithMs);
        else if (field.startsWith(QStringLiteral("port=")))
            parsed.header.portName = QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(5).toLatin1()));
        else if (field.startsWith(QStringLiteral("columns=")))
            parsed.header.columns = field.mid(8);
    }
    // The saved count: fixed digits at a place of their own, as the writer rewrites them.
    const std::string_view head(text.data(), end);
    if (const std::size_t at = head.find(";saved="); at != std::string_view::npos && at + 7 + kSavedDigits <= end) {
        if (const auto saved = getDecimal(text.data() + at + 7, kSavedDigits)) {
            parsed.header.saved = std::size_t(*saved);
            parsed.savedAt = at + 7;
        }
    }
    parsed.length = end + 1;
    return parsed;
}

bool readable(const JournalHeader &header)
{
    return header.version == kJournalVersion && header.columns == journalColumns();
}

JournalLine formatLine(const Sample &sample)
{
    JournalLine line;
    line.fill(';');
    putDecimal(&line[kElapsed], 12, std::uint64_t(std::max<std::int64_t>(sample.elapsedUs / 1000, 0)));
    putDecimal(&line[kTime], 8, std::uint64_t(std::max(sample.msOfDay, 0)));
    putHex(&line[kStatus], 2, sample.status);
    if (sample.data >= 0)
        putHex(&line[kData], 2, unsigned(sample.data) & 0xFF);
    else
        line[kData] = line[kData + 1] = '-';
    putHex(&line[kControl], 2, sample.control);
    putHex(&line[kCarries], 1, sample.carries & 0xF);
    putDecimal(&line[kAck], 10, sample.ackPulses);
    putHex(&line[kCheckAt], 2, crc(line.data(), kCheckAt));
    line[kLineLength - 1] = '\n';
    return line;
}

std::optional<Sample> parseLine(std::span<const char, kLineLength> line)
{
    const char *at = line.data();
    if (at[kLineLength - 1] != '\n')
        return std::nullopt;
    for (const std::size_t separator : {kTime - 1, kStatus - 1, kData - 1, kControl - 1, kCarries - 1, kAck - 1,
                                        kCheckAt - 1})
        if (at[separator] != ';')
            return std::nullopt;
    const auto check = getHex(at + kCheckAt, 2);
    if (!check || *check != crc(at, kCheckAt))
        return std::nullopt;
    const auto elapsed = getDecimal(at + kElapsed, 12);
    const auto time = getDecimal(at + kTime, 8);
    const auto status = getHex(at + kStatus, 2);
    const bool noData = at[kData] == '-' && at[kData + 1] == '-';
    const auto data = noData ? std::optional<unsigned>(0) : getHex(at + kData, 2);
    const auto control = getHex(at + kControl, 2);
    const auto carries = getHex(at + kCarries, 1);
    const auto ack = getDecimal(at + kAck, 10);
    if (!elapsed || !time || !status || !data || !control || !carries || !ack || *ack > 0xFFFFFFFFu ||
        *time >= 24u * 3600 * 1000)
        return std::nullopt;
    return Sample{std::int64_t(*elapsed) * 1000,
                  std::int32_t(*time),
                  std::uint8_t(*status),
                  noData ? std::int16_t(-1) : std::int16_t(*data),
                  std::uint8_t(*control),
                  std::uint8_t(*carries),
                  std::uint32_t(*ack)};
}

} // namespace recording
