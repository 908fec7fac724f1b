// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/csv_writer.h"

#include "recording/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>

namespace recording {

namespace {

// The UTF-8 byte-order mark, three bytes long. It is written before the header of a new file, and
// it is stripped from an existing file before that file's header is compared.
constexpr char kBom[] = "\xEF\xBB\xBF";
// 1 MiB. This is the size of each read from the existing file and the size at which the built rows
// are flushed to the temporary file.
constexpr qsizetype kChunk = 1 << 20;

// Writes each of hours, minutes and seconds as exactly two digits, then a comma and three digits
// of milliseconds. For example, 45296789 ms gives 12, 34, 56 and 789, which is written as
// "12:34:56,789".
void appendTimeOfDay(QByteArray &out, std::int32_t msOfDay)
{
    const std::array<int, 3> parts{msOfDay / 3'600'000, msOfDay / 60'000 % 60, msOfDay / 1000 % 60};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += char('0' + parts[i] / 10);
        out += char('0' + parts[i] % 10);
        out += i + 1 < parts.size() ? ':' : ',';
    }
    const int ms = msOfDay % 1000;
    out += char('0' + ms / 100);
    out += char('0' + ms / 10 % 10);
    out += char('0' + ms % 10);
}

// A ';' goes before every field except Number, so the layout's Number column opens the row. Any
// other column is filled from cellNumber.
void appendRow(QByteArray &out, std::size_t number, const Sample &sample, std::span<const ColumnSpec> layout)
{
    for (const ColumnSpec &column : layout) {
        if (column.field != Field::Number)
            out += ';';
        switch (column.field) {
        case Field::Number:
            out += QByteArray::number(qulonglong(number));
            break;
        case Field::Elapsed:
            out += QByteArray::number(qlonglong(sample.elapsedMs));
            break;
        case Field::TimeOfDay:
            appendTimeOfDay(out, sample.msOfDay);
            break;
        default:
            // An empty field where the sample has no value.
            if (const std::optional<std::int64_t> value = cellNumber(sample, column))
                out += QByteArray::number(qlonglong(*value));
            break;
        }
    }
    // Every row ends in CRLF, like the header.
    out += "\r\n";
}

QString cannotRead(const QString &path, int error)
{
    return QStringLiteral("Die Datei „%1“ lässt sich nicht lesen: %2.")
        .arg(QFileInfo(path).fileName(), describeError(error));
}

// Copies the existing file into the temporary one, after checking its header.
void copyExisting(QFile &existing, AtomicFile &file, const QString &path, Columns columns)
{
    // The first chunk serves both the header check and the copy, so the existing file is read only
    // once.
    QByteArray first = existing.read(kChunk);
    if (existing.error() != QFileDevice::NoError)
        throw SaveError(cannotRead(path, EIO));
    // The comparison accepts the header with or without the byte-order mark, and with either LF or
    // CRLF after it.
    QByteArray line = first;
    if (line.startsWith(kBom))
        line.remove(0, 3);
    const qsizetype end = line.indexOf('\n');
    line.truncate(end < 0 ? line.size() : end);
    if (line.endsWith('\r'))
        line.chop(1);
    QByteArray expected = csvHeader(columns);
    // Drops the trailing CRLF, because `line` was cut before its line end.
    expected.chop(2);
    if (line != expected)
        throw SaveError(
            QStringLiteral("Die Datei „%1“ hat andere Spalten als die Aufzeichnung und bleibt "
                           "unverändert. Bitte eine neue Datei wählen oder eine mit den Spalten %2.")
                .arg(QFileInfo(path).fileName(), QString::fromUtf8(expected)));
    // Tracks the file's last byte, so that a file without a final line end gets CRLF before the
    // new rows. Without it, the first new row would join the old last line.
    char last = first.isEmpty() ? '\n' : first.back();
    file.write(first);
    while (!existing.atEnd()) {
        const QByteArray chunk = existing.read(kChunk);
        if (existing.error() != QFileDevice::NoError)
            throw SaveError(cannotRead(path, EIO));
        if (!chunk.isEmpty())
            last = chunk.back();
        file.write(chunk);
    }
    if (last != '\n')
        file.write("\r\n");
}

} // namespace

QByteArray csvHeader(Columns columns) { return columnTitles(columns).join(u';').toUtf8() + "\r\n"; }

CsvSave saveCsv(const QString &path, std::span<const Sample> samples, CsvTarget target)
{
    // Returns before any temporary file is made, so an existing file is never touched.
    if (target == CsvTarget::NewOnly && QFileInfo::exists(path))
        return CsvSave::Exists;
    const Columns columns = columnsOf(samples);
    const std::vector<ColumnSpec> layout = columnLayout(columns);
    AtomicFile file(path);
    CsvSave result = CsvSave::Created;
    QFile existing(path);
    // Only an existing, non-empty file takes appended rows. An empty or missing file is written
    // fresh, with a byte-order mark and a header.
    if (target == CsvTarget::AppendOrCreate && existing.exists() && QFileInfo(path).size() > 0) {
        if (!existing.open(QIODevice::ReadOnly))
            throw SaveError(cannotRead(path, QFileInfo(path).isDir() ? EISDIR : EACCES));
        copyExisting(existing, file, path, columns);
        result = CsvSave::Appended;
    } else {
        file.write(QByteArray(kBom) + csvHeader(columns));
    }

    QByteArray out;
    // Leaves room for a full chunk plus the row that pushes the buffer past it, so the buffer need
    // not grow.
    out.reserve(kChunk + 256);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        appendRow(out, i + 1, samples[i], layout);
        if (out.size() >= kChunk) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    if (target == CsvTarget::NewOnly)
        return file.commit(AtomicFile::Existing::Keep) ? result : CsvSave::Exists;
    file.commit();
    return result;
}

} // namespace recording
