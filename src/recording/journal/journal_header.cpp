// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The journal's header line: written whole at the start, its counts rewritten
// in place, read back field by field.
#include "recording/journal/journal_digits.h"
#include "recording/journal/journal_format.h"

#include <QByteArray>
#include <QList>
#include <string_view>

namespace recording {

using namespace journal_digits;

namespace {

constexpr char kMagic[] = "velkan-journal";

} // namespace

QString journalColumns(int version)
{
    return version == kFirstJournalVersion
               ? QStringLiteral("elapsed_ms,ms_of_day,status,data,control,carries,ack_pulses,check")
               : QStringLiteral("kind,elapsed_us,ms_of_day,status,data,control,carries,ack_pulses,check");
}

std::string headerLine(const QDateTime &started, const QString &portName, int version, JournalKind kind)
{
    // The port's name percent-encoded: no ';' or newline of its own.
    const QByteArray port = portName.toUtf8().toPercentEncoding("/:.-_");
    const QString kindField = kind == JournalKind::Capture ? QStringLiteral(";kind=capture") : QString();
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
        else if (field == QStringLiteral("kind=capture"))
            parsed.header.kind = JournalKind::Capture;
    }
    // The counts: fixed characters at a place of their own, as the writer rewrites them.
    const std::string_view head(text.data(), end);
    parsed.header.countsSound = false;
    if (const std::size_t at = head.find(";saved="); at != std::string_view::npos) {
        const std::size_t size = parsed.header.version == kFirstJournalVersion ? 12 : 41;
        if (at + 7 + size <= head.size())
            parsed.countsAt = at + 7; // spoilt or not, the writer puts sound counts there
        if (const auto counts = parseCounts(head, at + 7, parsed.header.version)) {
            parsed.header.counts = *counts;
            parsed.header.countsSound = true;
        }
    }
    parsed.length = end + 1;
    return parsed;
}

bool readable(const JournalHeader &header)
{
    return (header.version == kFirstJournalVersion || header.version == kJournalVersion) &&
           header.columns == journalColumns(header.version);
}

} // namespace recording
