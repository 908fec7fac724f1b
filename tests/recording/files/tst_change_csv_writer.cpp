// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The capture's .csv: one row per change, and "Lücke" on each row with a
// stretch without a reading between it and the row before, also where that
// stretch ended in a reading that saw no change and so made no row.
#include "recording/files/change_csv_writer.h"
#include "recording/gap_list.h"
#include "recording/sample_source.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using recording::Gap;
using recording::Sample;
using Gaps = std::vector<Gap>;
using Times = std::vector<qint64>;

Q_DECLARE_METATYPE(Gaps)
Q_DECLARE_METATYPE(Times)

class TestChangeCsvWriter : public QObject {
    Q_OBJECT

private slots:
    void gapColumn_data();
    void gapColumn();
};

void TestChangeCsvWriter::gapColumn_data()
{
    QTest::addColumn<Times>("rows");    // the changes' times, µs
    QTest::addColumn<Gaps>("gaps");
    QTest::addColumn<QString>("marks"); // the "Lücke" column, row by row
    QTest::newRow("no gaps") << Times{0, 10, 20} << Gaps{} << "000";
    QTest::newRow("a gap ending in a change") << Times{0, 10, 500} << Gaps{{10, 500}} << "001";
    QTest::newRow("a gap ending in a reading without a change")
        << Times{0, 10, 520} << Gaps{{30, 500}} << "001";
    QTest::newRow("two gaps before one change") << Times{0, 900} << Gaps{{10, 300}, {320, 800}} << "01";
    QTest::newRow("a gap before the first change") << Times{400, 410} << Gaps{{0, 390}} << "10";
    QTest::newRow("a gap after the last change") << Times{0, 10} << Gaps{{20, 900}} << "00";
}

void TestChangeCsvWriter::gapColumn()
{
    QFETCH(Times, rows);
    QFETCH(Gaps, gaps);
    QFETCH(QString, marks);
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < rows.size(); ++i)
        samples.push_back({rows[i], 0, std::uint8_t(i % 2 ? 0x87 : 0x7F)});
    recording::GapList list;
    for (const Gap &gap : gaps)
        list.add(gap);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("erfassung.csv"));
    recording::saveChangeCsv(path, recording::SampleSpan(samples), list);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.first().trimmed().endsWith("Lücke"));
    QString shown;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            shown += QChar(u'0' + (lines[i].trimmed().endsWith(";1") ? 1 : 0));
    QCOMPARE(shown, marks);
}

QTEST_APPLESS_MAIN(TestChangeCsvWriter)
#include "tst_change_csv_writer.moc"
