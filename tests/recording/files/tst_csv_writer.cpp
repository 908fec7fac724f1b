// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The .csv file read back: appending to a file with the same header,
// refusing one with other columns, and a recording saved again.
#include "recording/files/csv_writer.h"
#include "saved_files.h"
#include "test_locale.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <span>

using recording::Sample;

// Registers std::vector<Sample> with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before a data column can carry that type.
Q_DECLARE_METATYPE(std::vector<Sample>)

// What happens to the file between a recording's first save and its second.
enum class Between { Nothing, ThroughLink, OtherAppended, Replaced, LastRowEdited, AnotherRecording, CopiedToOther, Removed };

// Each slot ending in _data fills a table of rows; QTest then runs the slot of the same name once
// per row, and QFETCH reads that row's columns.
class TestCsvWriter : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot; a non-empty text from testLocaleProblem fails the run
    // with that text as its message.
    void initTestCase();

    void csvReadBack();
    void csvAppendNeedsTheSameColumns_data();
    void csvAppendNeedsTheSameColumns();
    void csvExisting_data();
    void csvExisting();
    void csvSavedAgain_data();
    void csvSavedAgain();
};

void TestCsvWriter::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestCsvWriter::csvReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.csv"));
    // A path that does not exist yet must give Created, not Appended.
    QCOMPARE(recording::saveCsv(path, recording::SampleSpan(kSamples)), recording::CsvSave::Created);
    QCOMPARE(csvLines(path), QStringList{kHeader} + kRows);
    // Only messung.csv may remain in the folder, so strayFiles must return an empty list; any
    // temporary file left beside it would show up here.
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("messung.csv")}), QStringList{});
}

// Each row saves `first` to a new file, then saves `second` onto it; `refused` says whether the
// second save must throw. The three sample shapes differ only in their trailing fields. lines and
// withData differ only in the fourth field, -1 against 7, which the row names treat as a file
// without and with a data byte. Same shape onto same shape appends; every mixed pair is refused.
void TestCsvWriter::csvAppendNeedsTheSameColumns_data()
{
    QTest::addColumn<std::vector<Sample>>("first");  // saved first
    QTest::addColumn<std::vector<Sample>>("second"); // then saved onto it
    QTest::addColumn<bool>("refused");

    const std::vector<Sample> status{{0, 0, 127}};
    const std::vector<Sample> lines{{0, 0, 127, -1, 12, kBoth, 3}};
    const std::vector<Sample> withData{{0, 0, 127, 7, 12, kBoth, 3}};
    QTest::newRow("control pins and count onto the same: appended") << lines << lines << false;
    QTest::newRow("data byte onto data byte: appended") << withData << withData << false;
    QTest::newRow("status only onto status only: appended") << status << status << false;
    QTest::newRow("control pins onto status only: refused") << status << lines << true;
    QTest::newRow("status only onto control pins: refused") << lines << status << true;
    QTest::newRow("data byte onto a file without: refused") << lines << withData << true;
    QTest::newRow("no data byte onto a file with one: refused") << withData << lines << true;
}

void TestCsvWriter::csvAppendNeedsTheSameColumns()
{
    QFETCH(std::vector<Sample>, first);
    QFETCH(std::vector<Sample>, second);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabelle.csv"));
    QCOMPARE(recording::saveCsv(path, recording::SampleSpan(first)), recording::CsvSave::Created);
    // The bytes after the first save, so a refused second save can be shown to have changed
    // nothing.
    const QByteArray before = readAll(path);
    QString error;
    // If saveCsv throws, the QCOMPARE never runs and only the message is kept. If it returns
    // without throwing, it must report Appended.
    try {
        QCOMPARE(recording::saveCsv(path, recording::SampleSpan(second)), recording::CsvSave::Appended);
    } catch (const recording::SaveError &e) {
        error = e.message();
    }
    // Counts a refusal only through a non-empty message, so a SaveError with an empty message
    // would pass as an append.
    QCOMPARE(!error.isEmpty(), refused);
    if (refused) {
        QVERIFY2(error.contains(QStringLiteral("andere Spalten")), qPrintable(error));
        QCOMPARE(readAll(path), before);
        return;
    }
    const QStringList saved = csvLines(path);
    // One header line plus one row from each save: 1 + 1 + 1 = 3.
    QCOMPARE(saved.size(), 3);
    QCOMPARE(saved[2], saved[1]); // both numbered from 1, same fields
}

// `existing` is written to the file as raw bytes before the save; `expected` is the whole file's
// bytes afterwards, so the BOM and line ends are checked byte for byte.
void TestCsvWriter::csvExisting_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("expected"); // the file afterwards

    // The UTF-8 byte order mark.
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray header = QByteArray(kHeader) + "\r\n";
    const QByteArray oldRow = "1;0;08:00:00,000;127;1;1;1;1;1\r\n";
    // kRows joined with CRLF plus a final CRLF: the form in which the writer must append the rows.
    const QByteArray rows = kRows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";

    QTest::newRow("same header: appended") << bom + header + oldRow << false
                                           << bom + header + oldRow + rows;
    // The existing LF line ends and the missing BOM are kept as they are, while the appended rows
    // still end in CRLF.
    QTest::newRow("same header, no BOM, LF ends") << QByteArray(kHeader) + "\n1;2\n" << false
                                                  << QByteArray(kHeader) + "\n1;2\n" + rows;
    // A last line without its end gets a CRLF before the new rows, so the first new row does not
    // run into it.
    QTest::newRow("last line without its end") << bom + header + "1;0" << false
                                               << bom + header + "1;0\r\n" + rows;
    // An empty file gets a BOM and a header as if it were new.
    QTest::newRow("empty file: written anew") << QByteArray() << false << bom + header + rows;
    QTest::newRow("another header: refused") << bom + "Datum;Wert\r\n1;2\r\n" << true
                                             << bom + "Datum;Wert\r\n1;2\r\n";
    QTest::newRow("a header with one column less: refused")
        << bom + "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR\r\n" << true
        << bom + "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR\r\n";
}

void TestCsvWriter::csvExisting()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, refused);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabelle.csv"));
    writeFile(path, existing);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QString error;
    try {
        // The result is not checked here; the file's bytes tell appended, written anew or refused
        // apart.
        recording::saveCsv(path, recording::SampleSpan(kSamples));
    } catch (const recording::SaveError &e) {
        error = e.message();
    }
    QCOMPARE(!error.isEmpty(), refused);
    if (refused)
        QVERIFY2(error.contains(QStringLiteral("andere Spalten")), qPrintable(error));
    // For refused rows `expected` equals `existing`, so a refusal must leave every byte in place.
    QCOMPARE(readAll(path), expected);
    // The file keeps its permissions, and no temporary file stays behind.
    QCOMPARE(QFile::permissions(path) & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("tabelle.csv")}), QStringList{});
}

// Each row first saves the first `firstRows` samples while remembering that save in a CsvSaves,
// changes the file as `between` says, then saves all of kSamples. `expected` lists the data rows
// of the file afterwards.
void TestCsvWriter::csvSavedAgain_data()
{
    QTest::addColumn<int>("firstRows"); // of kSamples, in the first save
    // Carried as an int and cast back in the test, so Between needs no meta-type declaration.
    QTest::addColumn<int>("between");
    QTest::addColumn<QStringList>("expected"); // the rows of the saved file afterwards

    // The line the writer is expected to write for otherRecording in csvSavedAgain, numbered 1 as
    // the first row of its own save.
    const QString other = QStringLiteral("1;0;08:20:00,000;1;0;0;0;0;1");
    // The file's second row after LastRowEdited changes its last field from 0 to 1.
    const QString edited = QStringLiteral("2;5;13:05:42,022;135;0;0;0;0;1");
    const QStringList firstTwo = kRows.mid(0, 2);
    QTest::newRow("recorded on, saved again: only the new row") << 2 << int(Between::Nothing) << kRows;
    QTest::newRow("saved again unchanged: nothing added") << 3 << int(Between::Nothing) << kRows;
    QTest::newRow("saved again through a link to it") << 2 << int(Between::ThroughLink) << kRows;
    // The two rows from the first save, then the other recording's row, then the whole recording
    // again, because the file no longer ends with what the saves remember.
    QTest::newRow("another recording appended since: all rows")
        << 2 << int(Between::OtherAppended) << firstTwo + QStringList{other} + kRows;
    QTest::newRow("replaced by another recording since: all rows")
        << 2 << int(Between::Replaced) << QStringList{other} + kRows;
    QTest::newRow("its last row edited since: all rows")
        << 2 << int(Between::LastRowEdited) << QStringList{kRows[0], edited} + kRows;
    QTest::newRow("the same rows, never saved there: all rows")
        << 2 << int(Between::AnotherRecording) << firstTwo + kRows;
    QTest::newRow("a copy of the file with the same rows: all rows")
        << 2 << int(Between::CopiedToOther) << firstTwo + kRows;
    QTest::newRow("the file removed since: written anew") << 2 << int(Between::Removed) << kRows;
}

void TestCsvWriter::csvSavedAgain()
{
    QFETCH(int, firstRows);
    QFETCH(int, between);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("a.csv"));
    recording::CsvSaves saves;
    const std::span<const Sample> all(kSamples);
    // all.first(n) takes the leading n samples; the first save must create a.csv and record it in
    // `saves`.
    QCOMPARE(recording::saveCsv(path, recording::SampleSpan(all.first(std::size_t(firstRows))),
                                recording::CsvTarget::AppendOrCreate, &saves),
             recording::CsvSave::Created);
    // An empty record, used only by AnotherRecording, so the second save knows nothing of the
    // first.
    recording::CsvSaves unknown;
    // The second save remembers through `second`; by default that is the same record the first
    // save filled.
    recording::CsvSaves *second = &saves;
    const std::vector<Sample> otherRecording{{0, 30'000'000, 1}};
    switch (Between(between)) {
    case Between::Nothing:
        break;
    case Between::ThroughLink:
        // path switches to the link, so the second save reaches a.csv by another name; expected
        // kRows shows it is still known as the same file.
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.csv"))));
        path = dir.filePath(QStringLiteral("link.csv"));
        break;
    case Between::OtherAppended:
        // Appended without a CsvSaves, so only the file changes and the record of the first save
        // becomes stale.
        recording::saveCsv(path, recording::SampleSpan(otherRecording));
        break;
    case Between::Replaced:
        QVERIFY(QFile::remove(path));
        recording::saveCsv(path, recording::SampleSpan(otherRecording));
        break;
    case Between::LastRowEdited: {
        QByteArray bytes = readAll(path);
        // The replacement changes the last field of the saved last row, so the file no longer
        // matches what the saves record.
        bytes.replace("135;0;0;0;0;0", "135;0;0;0;0;1");
        writeFile(path, bytes);
        break;
    }
    case Between::AnotherRecording:
        second = &unknown;
        break;
    case Between::CopiedToOther:
        // The copy holds the same bytes, but `saves` remembers only a.csv, so b.csv gets all the
        // rows.
        QVERIFY(QFile::copy(path, dir.filePath(QStringLiteral("b.csv"))));
        path = dir.filePath(QStringLiteral("b.csv"));
        break;
    case Between::Removed:
        QVERIFY(QFile::remove(path));
        break;
    }
    // The return value is not checked; the outcome is judged by the file's lines alone.
    recording::saveCsv(path, recording::SampleSpan(kSamples), recording::CsvTarget::AppendOrCreate, second);
    QCOMPARE(csvLines(path), QStringList{kHeader} + expected);

    // Saved once more, the file holds every row of the recording just once more.
    const QStringList before = csvLines(path);
    recording::saveCsv(path, recording::SampleSpan(kSamples), recording::CsvTarget::AppendOrCreate, second);
    QCOMPARE(csvLines(path), before);
}

// Builds main() on a QCoreApplication. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csv_writer.moc"
