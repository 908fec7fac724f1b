// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The table model of a recording: it follows the recorder on sync, and shows
// the same columns and cells as the .csv and the .xlsx (read by openpyxl).
#include "forms/table/sample_model.h"
#include "recording/files/csv_writer.h"
#include "recording/files/xlsx_writer.h"
#include "recording/recorder.h"
#include "saved_files.h"
#include "test_locale.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using recording::Sample;

Q_DECLARE_METATYPE(std::vector<Sample>)
Q_DECLARE_METATYPE(std::vector<recording::Gap>)

using recording::Recorder;
using namespace std::chrono_literals;

// Rows at the given ms, as the table numbers them.
std::vector<Sample> rowsAt(std::initializer_list<int> ms)
{
    std::vector<Sample> rows;
    for (const int at : ms)
        rows.push_back({std::int64_t(at) * 1000, at, 0x78});
    return rows;
}

class TestSampleModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void modelFollowsTheRecorder();
    void linesInEveryView_data();
    void linesInEveryView();
    void rowAfterAGapMarked_data();
    void rowAfterAGapMarked();
};

void TestSampleModel::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSampleModel::modelFollowsTheRecorder()
{
    Recorder recorder;
    forms::SampleModel model(recorder);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Pin 15 ERROR");
    QCOMPARE(model.headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "Pin 11 BUSY");

    const Recorder::Clock::time_point t0{};
    recorder.start(t0);
    recorder.add(127, t0, 47'142'017);
    recorder.add(16, t0 + 7ms, 47'142'024);
    QCOMPARE(model.rowCount(), 0); // the views learn of the rows on sync only
    model.sync();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(inserted.size(), 1);
    model.sync();
    QCOMPARE(inserted.size(), 1);

    QStringList row;
    for (int column = 0; column < model.columnCount(); ++column)
        row << model.index(1, column).data().toString();
    QCOMPARE(row.join(u';'), QStringLiteral("2;7;13:05:42,024;16;0;1;0;0;1"));

    recorder.clear();
    model.sync();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestSampleModel::linesInEveryView_data()
{
    QTest::addColumn<std::vector<Sample>>("samples");
    QTest::addColumn<QStringList>("lines"); // header, then the rows

    const QString header = QString::fromUtf8(kHeader);
    // Control 12: Strobe, AutoFeed and Init pins high, SelectIn low; 13: Strobe low too.
    QTest::newRow("status only: the columns of earlier recordings")
        << std::vector<Sample>{{0, 47'142'017, 127}} << QStringList{header, "1;0;13:05:42,017;127;1;1;1;1;1"};
    QTest::newRow("control pins as levels and the count")
        << std::vector<Sample>{{0, 47'142'017, 127, -1, 12, kBoth, 0}, {5'000, 47'142'022, 135, -1, 13, kBoth, 4'000'000'000u}}
        << QStringList{header + u';' + kLineTitles, "1;0;13:05:42,017;127;1;1;1;1;1;1;1;1;0;0",
                       "2;5;13:05:42,022;135;0;0;0;0;0;0;1;1;0;4000000000"};
    // 0x0B: every pin low; 0x04: every pin high; 0xF0: only Init low, the high bits ignored.
    QTest::newRow("every pin of the control register inverted right")
        << std::vector<Sample>{{0, 0, 127, -1, 0x0B, kBoth, 1}, {1'000, 1, 127, -1, 0x04, kBoth, 2},
                               {2'000, 2, 127, -1, 0xF0, kBoth, 3}}
        << QStringList{header + u';' + kLineTitles, "1;0;00:00:00,000;127;1;1;1;1;1;0;0;0;0;1",
                       "2;1;00:00:00,001;127;1;1;1;1;1;1;1;1;1;2", "3;2;00:00:00,002;127;1;1;1;1;1;1;1;0;1;3"};
    QTest::newRow("data byte where the lines were inputs, empty elsewhere")
        << std::vector<Sample>{{0, 0, 127, -1, 12, kBoth, 0}, {5'000, 5, 127, 0, 12, kBoth, 0}, {10'000, 10, 127, 255, 12, kBoth, 1}}
        << QStringList{header + QStringLiteral(";Datenbyte;") + kLineTitles, "1;0;00:00:00,000;127;1;1;1;1;1;;1;1;1;0;0",
                       "2;5;00:00:00,005;127;1;1;1;1;1;0;1;1;1;0;0", "3;10;00:00:00,010;127;1;1;1;1;1;255;1;1;1;0;1"};
    QTest::newRow("data byte alone")
        << std::vector<Sample>{{0, 0, 127, 165}}
        << QStringList{header + QStringLiteral(";Datenbyte"), "1;0;00:00:00,000;127;1;1;1;1;1;165"};
}

// The .csv, the .xlsx (read by openpyxl) and the table show the same columns
// and cells: the data byte, the control pins and the count where the
// recording has them.
void TestSampleModel::linesInEveryView()
{
    QFETCH(std::vector<Sample>, samples);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("messung.csv"));
    QCOMPARE(recording::saveCsv(csv, recording::SampleSpan(samples)), recording::CsvSave::Created);
    QCOMPARE(csvLines(csv), lines);

    const QString xlsx = dir.filePath(QStringLiteral("messung.xlsx"));
    recording::saveXlsx(xlsx, recording::SampleSpan(samples));
    QCOMPARE(xlsxRows(xlsx), lines);

    Recorder recorder;
    forms::SampleModel model(recorder);
    const Recorder::Clock::time_point t0{};
    recorder.start(t0);
    for (const Sample &sample : samples) {
        recording::LineState state{sample.data, std::nullopt, std::nullopt};
        if (sample.carries & recording::kCarriesControl)
            state.control = sample.control;
        if (sample.carries & recording::kCarriesAck)
            state.ackPulses = sample.ackPulses;
        recorder.add(sample.status, t0 + std::chrono::microseconds(sample.elapsedUs), sample.msOfDay, state);
    }
    model.sync();
    QStringList shown;
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    shown << titles.join(u';');
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        shown << cells.join(u';');
    }
    // The table calls the status byte by its name; the files keep "Byte",
    // which users' spreadsheets find their columns by.
    QStringList inTable = lines;
    inTable[0].replace(QStringLiteral(";Byte;"), QStringLiteral(";Statusbyte;"));
    QCOMPARE(shown, inTable);
}


// The first row after a gap is hatched and tells the gap's length; where
// "only changes" kept no row at the gap's end, the next row kept is marked.
void TestSampleModel::rowAfterAGapMarked_data()
{
    QTest::addColumn<std::vector<Sample>>("rows");
    QTest::addColumn<std::vector<recording::Gap>>("gaps");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("tip");
    QTest::newRow("no gaps") << rowsAt({0, 5, 10}) << std::vector<recording::Gap>{} << QList<int>{} << QString();
    QTest::newRow("one gap") << rowsAt({0, 5, 53, 58}) << std::vector<recording::Gap>{{5'000, 53'000}}
                             << QList<int>{2} << QStringLiteral("Lücke davor: 48 ms ohne Messung");
    QTest::newRow("gap before the first row kept after it")
        << rowsAt({0, 5, 90}) << std::vector<recording::Gap>{{5'000, 60'000}} << QList<int>{2}
        << QStringLiteral("Lücke davor: 55 ms ohne Messung");
    QTest::newRow("two gaps") << rowsAt({0, 300, 400, 900}) << std::vector<recording::Gap>{{0, 300'000}, {400'000, 900'000}}
                              << QList<int>{1, 3} << QStringLiteral("Lücke davor: 500 ms ohne Messung");
}

void TestSampleModel::rowAfterAGapMarked()
{
    QFETCH(std::vector<Sample>, rows);
    QFETCH(std::vector<recording::Gap>, gaps);
    QFETCH(QList<int>, marked);
    QFETCH(QString, tip);
    const recording::SampleSpan source(rows);
    recording::GapList list;
    for (const recording::Gap &gap : gaps)
        list.add(gap);
    forms::SampleModel model(source);
    model.setGaps(list);
    model.sync();
    QList<int> found;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row, 1), Qt::BackgroundRole).isValid())
            found << row;
    QCOMPARE(found, marked);
    if (!marked.isEmpty())
        QCOMPARE(model.data(model.index(marked.back(), 0), Qt::ToolTipRole).toString(), tip);
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString::number(rows[0].elapsedUs / 1000));
}

QTEST_GUILESS_MAIN(TestSampleModel)
#include "tst_sample_model.moc"
