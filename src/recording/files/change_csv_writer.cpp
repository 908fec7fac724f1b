// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/change_csv_writer.h"

#include "recording/files/atomic_file.h"
#include "recording/files/rows_for_save.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace recording {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr qsizetype kFlushBytes = 1 << 20;

} // namespace

QByteArray changeCsvHeader(const Columns &columns)
{
    QStringList titles{QStringLiteral("Nr."), QStringLiteral("Zeit (µs)"), QStringLiteral("Byte")};
    for (const port::StatusLine &line : port::kStatusLines)
        titles << pinTitle(line);
    if (columns.dataByte)
        titles << QStringLiteral("Datenbyte");
    titles << QStringLiteral("Lücke");
    return titles.join(QLatin1Char(';')).toUtf8() + "\r\n";
}

void saveChangeCsv(const QString &path, const SampleSource &samples, const GapList &gaps)
{
    const Columns columns = samples.columns();
    AtomicFile file(path);
    QByteArray out = "\xEF\xBB\xBF" + changeCsvHeader(columns);
    std::vector<Sample> block;
    std::size_t gap = 0;
    std::int64_t previousUs = INT64_MIN;
    for (std::size_t first = 0; first < samples.size(); first += block.size()) {
        block.resize(std::min(kBlock, samples.size() - first));
        readRowsForSave(samples, first, block, path);
        for (std::size_t i = 0; i < block.size(); ++i) {
            const Sample &sample = block[i];
            const std::int64_t us = sample.elapsedUs;
            // "Lücke" where a gap lies between the row before and this one: a
            // gap whose last reading saw no change ends in no row of its own,
            // so the row after it is the first whose level may hide a change.
            bool afterGap = false;
            while (gap < gaps.size() && gaps.at(gap).fromUs < us) {
                afterGap = afterGap || gaps.at(gap).toUs > previousUs;
                if (gaps.at(gap).toUs > us)
                    break; // still open at this row's time: the next row sees it too
                ++gap;
            }
            previousUs = us;
            out += QByteArray::number(qulonglong(first + i + 1)) + ';' + QByteArray::number(qlonglong(us)) + ';' +
                   QByteArray::number(sample.status);
            for (const port::StatusLine &line : port::kStatusLines)
                out += port::pinHigh(sample.status, line) ? ";1" : ";0";
            if (columns.dataByte)
                out += ';' + (sample.data >= 0 ? QByteArray::number(sample.data) : QByteArray());
            out += afterGap ? ";1\r\n" : ";0\r\n";
        }
        if (out.size() >= kFlushBytes) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    file.commit();
}

} // namespace recording
