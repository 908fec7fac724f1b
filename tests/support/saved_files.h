// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the tests of the saved files share: three readings and the rows the
// files hold of them, the files read back (a .csv with its BOM and CRLF ends,
// an .xlsx through openpyxl), the files left in a folder, the process's open
// descriptors, and a save by the suffix as the input window makes it.
#pragma once

#include "recording/files/atomic_file.h"
#include "recording/files/csv_writer.h"
#include "recording/files/xlsx_writer.h"
#include "recording/sample.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cstddef>
#include <vector>

inline constexpr char kHeader[] = "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR;Pin 13 SELECT;"
                           "Pin 12 PAPER END;Pin 10 ACK;Pin 11 BUSY";

// Three readings (their times in µs): nothing plugged in at 13:05:42.017, all
// low, pin 15 high.
inline const std::vector<recording::Sample> kSamples{
    {0, 47'142'017, 127}, {5'000, 47'142'022, 135}, {1'234'000, 47'143'251, 143}};
inline const QStringList kRows{"1;0;13:05:42,017;127;1;1;1;1;1", "2;5;13:05:42,022;135;0;0;0;0;0",
                        "3;1234;13:05:43,251;143;1;0;0;0;0"};

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines of a .csv file after checking its byte-order mark and CRLF ends.
inline QStringList csvLines(const QString &path)
{
    QByteArray bytes = readAll(path);
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n"))
        return {QStringLiteral("no BOM or no final CRLF")};
    bytes.remove(0, 3);
    bytes.chop(2);
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    for (const QString &line : lines)
        if (line.contains(u'\n') || line.contains(u'\r'))
            return {QStringLiteral("a line end other than CRLF")};
    return lines;
}

// Files in the folder other than those named.
inline QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        found.removeAll(name);
    return found;
}

// The descriptors the process has open.
inline int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size());
}

// Saves by the suffix, as the input window does; the message of a failure, or empty.
inline QString save(const QString &path, const std::vector<recording::Sample> &samples)
{
    try {
        if (path.endsWith(QStringLiteral(".csv")))
            recording::saveCsv(path, recording::SampleSpan(samples));
        else
            recording::saveXlsx(path, recording::SampleSpan(samples));
    } catch (const recording::SaveError &e) {
        return e.message();
    }
    return {};
}

inline std::vector<recording::Sample> manySamples(std::size_t count)
{
    std::vector<recording::Sample> samples;
    for (std::size_t i = 0; i < count; ++i)
        samples.push_back({std::int64_t(i * 5) * 1000, std::int32_t(i * 5 % 86'400'000), std::uint8_t(i)});
    return samples;
}

inline constexpr std::uint8_t kBoth = recording::kCarriesControl | recording::kCarriesAck;
inline constexpr char kLineTitles[] = "Pin 1 STROBE;Pin 14 AUTOFEED;Pin 16 INIT;Pin 17 SELECT IN;ACK-Impulse";

#ifdef VELKAN_READ_XLSX
// The rows of an .xlsx file (read by the script VELKAN_READ_XLSX) as the .csv
// writes them: numbers without a
// fraction, times with the decimal comma, empty cells empty.
inline QStringList xlsxRows(const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELKAN_READ_XLSX), path});
    if (!reader.waitForFinished(60'000) || reader.exitCode() != 0)
        return {QString::fromUtf8(reader.readAllStandardError())};
    QStringList lines;
    for (const QJsonValue row : QJsonDocument::fromJson(reader.readAllStandardOutput())["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue cell : row.toArray()) {
            const QString type = cell[0].toString();
            if (cell[1].isNull())
                cells << QString();
            else if (type == QStringLiteral("number"))
                cells << QString::number(cell[1].toDouble(), 'f', 0);
            else if (type == QStringLiteral("time"))
                cells << cell[1].toString().replace(u'.', u',');
            else
                cells << cell[1].toString();
        }
        lines << cells.join(u';');
    }
    return lines;
}
#endif
