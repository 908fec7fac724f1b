// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/csv_writer.h"

#include "recording/files/atomic_file.h"
#include "recording/files/rows_for_save.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>

namespace recording {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr qsizetype kChunk = 1 << 20;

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

constexpr std::size_t kBlockRows = 4096;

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
            out += QByteArray::number(qlonglong(sample.elapsedUs / 1000));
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
    out += "\r\n";
}

QString cannotRead(const QString &path, int error)
{
    return QStringLiteral("Die Datei „%1“ lässt sich nicht lesen: %2.")
        .arg(QFileInfo(path).fileName(), describeError(error));
}

// The last rows of an existing file: where the last run numbered from 1
// begins and where the file ends, as the writer would have written them.
struct FileTail {
    QByteArray blockFirst; // the last line beginning "1;", without its end
    QByteArray last;       // the last line
    std::size_t blockRows = 0; // lines from blockFirst to the end
};

// Follows the lines of a file going by in chunks, copying only the few it keeps.
class LineScanner {
public:
    void feed(const QByteArray &chunk)
    {
        qsizetype from = 0;
        QByteArrayView lastLine;
        for (qsizetype end; (end = chunk.indexOf('\n', from)) >= 0; from = end + 1) {
            QByteArrayView text(chunk.constData() + from, end - from);
            if (!m_partial.isEmpty()) { // a line begun in the chunk before
                m_partial.append(text);
                text = m_partial;
            }
            line(text);
            lastLine = text;
            if (lastLine.data() == m_partial.constData()) {
                m_tail.last = m_partial;
                lastLine = {};
            }
            m_partial.clear();
        }
        if (!lastLine.isNull())
            m_tail.last = lastLine.toByteArray();
        m_partial.append(chunk.constData() + from, chunk.size() - from);
    }
    [[nodiscard]] FileTail finish()
    {
        if (!m_partial.isEmpty()) {
            line(m_partial);
            m_tail.last = m_partial;
        }
        if (m_tail.last.endsWith('\r'))
            m_tail.last.chop(1);
        return m_tail;
    }

private:
    void line(QByteArrayView text)
    {
        if (m_header) { // the header line, checked by the caller
            m_header = false;
            return;
        }
        if (text.startsWith("1;")) {
            m_tail.blockFirst = text.toByteArray();
            if (m_tail.blockFirst.endsWith('\r'))
                m_tail.blockFirst.chop(1);
            m_tail.blockRows = 0;
        }
        ++m_tail.blockRows;
    }

    QByteArray m_partial;
    FileTail m_tail;
    bool m_header = true;
};

// Copies the existing file into the temporary one, after checking its header;
// returns its last rows.
FileTail copyExisting(QFile &existing, AtomicFile &file, const QString &path, Columns columns)
{
    QByteArray first = existing.read(kChunk);
    if (existing.error() != QFileDevice::NoError)
        throw SaveError(cannotRead(path, EIO));
    QByteArray line = first;
    if (line.startsWith(kBom))
        line.remove(0, 3);
    const qsizetype end = line.indexOf('\n');
    line.truncate(end < 0 ? line.size() : end);
    if (line.endsWith('\r'))
        line.chop(1);
    QByteArray expected = csvHeader(columns);
    expected.chop(2);
    if (line != expected)
        throw SaveError(
            QStringLiteral("Die Datei „%1“ hat andere Spalten als die Aufzeichnung und bleibt "
                           "unverändert. Bitte eine neue Datei wählen oder eine mit den Spalten %2.")
                .arg(QFileInfo(path).fileName(), QString::fromUtf8(expected)));
    LineScanner lines;
    lines.feed(first);
    char last = first.isEmpty() ? '\n' : first.back();
    file.write(first);
    while (!existing.atEnd()) {
        const QByteArray chunk = existing.read(kChunk);
        if (existing.error() != QFileDevice::NoError)
            throw SaveError(cannotRead(path, EIO));
        if (!chunk.isEmpty())
            last = chunk.back();
        lines.feed(chunk);
        file.write(chunk);
    }
    if (last != '\n')
        file.write("\r\n");
    return lines.finish();
}

// The row as the writer writes it, without its line end.
QByteArray rowText(const SampleSource &samples, std::size_t index, std::span<const ColumnSpec> layout)
{
    QByteArray text;
    appendRow(text, index + 1, samples.at(index), layout);
    text.chop(2);
    return text;
}

// How many of the recording's rows the file ends with, by what `saves` says
// of it and what the file shows; 0 where that is not sure.
std::size_t rowsHeld(const FileTail &tail, const SampleSource &samples, std::span<const ColumnSpec> layout,
                     const CsvSaves *saves, const QString &key)
{
    if (!saves)
        return 0;
    const auto saved = saves->find(key);
    if (saved == saves->end())
        return 0;
    const std::size_t rows = saved->second;
    if (rows == 0 || rows > samples.size() || tail.blockRows != rows)
        return 0;
    return tail.blockFirst == rowText(samples, 0, layout) && tail.last == rowText(samples, rows - 1, layout)
               ? rows
               : 0;
}

} // namespace

QByteArray csvHeader(Columns columns) { return columnTitles(columns).join(u';').toUtf8() + "\r\n"; }

CsvSave saveCsv(const QString &path, const SampleSource &samples, CsvTarget target, CsvSaves *saves)
{
    if (target == CsvTarget::NewOnly && QFileInfo::exists(path))
        return CsvSave::Exists;
    const Columns columns = samples.columns();
    const std::vector<ColumnSpec> layout = columnLayout(columns);
    AtomicFile file(path);
    CsvSave result = CsvSave::Created;
    std::size_t from = 0;
    // The file that is there is read from the entry the save replaces, never
    // through a link put there meanwhile.
    QFile existing;
    os::UniqueFd existingFd;
    if (target == CsvTarget::AppendOrCreate && file.target().exists()) {
        existingFd = file.target().openForReading();
        if (!existingFd || !existing.open(existingFd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            throw SaveError(cannotRead(path, existingFd ? EIO : errno));
    }
    if (existing.isOpen() && existing.size() > 0) {
        const FileTail tail = copyExisting(existing, file, path, columns);
        from = rowsHeld(tail, samples, layout, saves, QFileInfo(path).canonicalFilePath());
        result = CsvSave::Appended;
    } else {
        file.write(QByteArray(kBom) + csvHeader(columns));
    }

    QByteArray out;
    out.reserve(kChunk + 256);
    std::vector<Sample> block(kBlockRows);
    for (std::size_t first = from; first < samples.size(); first += kBlockRows) {
        const std::span<Sample> rows{block.data(), std::min(kBlockRows, samples.size() - first)};
        readRowsForSave(samples, first, rows, path);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            appendRow(out, first + i + 1, rows[i], layout);
            if (out.size() >= kChunk) {
                file.write(out);
                out.clear();
            }
        }
    }
    file.write(out);
    if (target == CsvTarget::NewOnly)
        return file.commit(AtomicFile::Existing::Keep) ? result : CsvSave::Exists;
    const auto remember = [&] {
        if (saves)
            (*saves)[QFileInfo(path).canonicalFilePath()] = samples.size();
    };
    try {
        file.commit();
    } catch (const SaveError &) {
        // In place but its folder not synced: the rows are in the file all the same.
        if (file.committed())
            remember();
        throw;
    }
    remember();
    return result;
}

} // namespace recording
