// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recording room: the recorder with and without "Nur Änderungen", the
// table model, the .csv and .xlsx files read back, appending to a file with the
// same header, refusing one with another, failed writes that leave the target
// as it was, the save without a user, and the workbook library opened only by
// an .xlsx save.
#include "recording/files/atomic_file.h"
#include "recording/files/csv_writer.h"
#include "recording/files/emergency_save.h"
#include "recording/recorder.h"
#include "forms/table/sample_model.h"
#include "recording/files/xlsx_library.h"
#include "recording/files/xlsx_writer.h"
#include "file_size_limit.h"
#include "small_file_system.h"
#include "test_locale.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using recording::Recorder;
using recording::Sample;
using namespace std::chrono_literals;

// Lets QTest::addColumn and QFETCH carry a std::vector<Sample> as a column of the data-driven
// slots below.
Q_DECLARE_METATYPE(std::vector<Sample>)

namespace {

// The header row a status-only .csv or .xlsx is expected to begin with. Recordings with a data
// byte or control pins extend it with further titles (see linesInEveryView_data), and csvExisting
// compares an existing file's first line against it.
constexpr char kHeader[] = "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR;Pin 13 SELECT;"
                           "Pin 12 PAPER END;Pin 10 ACK;Pin 11 BUSY";

// Three readings: nothing plugged in at 13:05:42.017, all low, pin 15 high.
const std::vector<Sample> kSamples{{0, 47'142'017, 127}, {5, 47'142'022, 135}, {1234, 47'143'251, 143}};
// The rows expected for kSamples, with a decimal comma in the time of day. 47,142,017 ms is 13 h
// (46,800,000) plus 5 min (300,000) plus 42,017 ms, so 13:05:42,017. The pin cells match bits 3 to
// 6 of the status byte read as they are and bit 7 inverted: 127 has bits 3 to 6 set and bit 7
// clear, giving all ones; 143 has only bit 3 and bit 7 of these, giving 1;0;0;0;0.
const QStringList kRows{"1;0;13:05:42,017;127;1;1;1;1;1", "2;5;13:05:42,022;135;0;0;0;0;0",
                        "3;1234;13:05:43,251;143;1;0;0;0;0"};

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of failing here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns only from this helper, so a failed open records the failure while the calling
// test goes on with whatever the file holds.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines of a .csv file after checking its byte-order mark and CRLF ends.
QStringList csvLines(const QString &path)
{
    QByteArray bytes = readAll(path);
    // Both marks are checked first. A deviation comes back as a one-element list, so the caller's
    // QCOMPARE prints the reason instead of a garbled list of lines.
    if (!bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n"))
        return {QStringLiteral("no BOM or no final CRLF")};
    // Both checks passed, so dropping three bytes in front and two at the end removes exactly the
    // mark and the last CRLF; without the chop, split would yield a trailing empty line.
    bytes.remove(0, 3);
    bytes.chop(2);
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // After splitting on CRLF, any CR or LF still inside a line means a lone line end somewhere in
    // the file, for example a row ending in LF alone.
    for (const QString &line : lines)
        if (line.contains(u'\n') || line.contains(u'\r'))
            return {QStringLiteral("a line end other than CRLF")};
    return lines;
}

// Files in the folder other than those named.
QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    // Hidden is included so that leftover names starting with a dot count as strays too; folders
    // and named pipes made by a test are not listed as files.
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        found.removeAll(name);
    // Names in expected that are absent are simply not removed; the result shows what is extra,
    // never what is missing.
    return found;
}

// The descriptors the process has open.
int openDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size()); }

// Saves by the suffix, as the input window does; the message of a failure, or empty.
QString save(const QString &path, const std::vector<Sample> &samples)
{
    // Returns an empty string when saveCsv or saveXlsx returns normally.
    try {
        // Any path not ending in ".csv", such as "voll.xlsx", goes to the .xlsx writer.
        if (path.endsWith(QStringLiteral(".csv")))
            recording::saveCsv(path, recording::SampleSpan(samples));
        else
            recording::saveXlsx(path, recording::SampleSpan(samples));
    } catch (const recording::SaveError &e) {
        // Only SaveError is turned into a message; any other exception leaves the test function.
        return e.message();
    }
    return {};
}

// Builds a recording large enough to exceed the small disks and file size limits used below.
std::vector<Sample> manySamples(std::size_t count)
{
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < count; ++i)
        samples.push_back({std::int64_t(i * 5) * 1000, std::int32_t(i * 5 % 86'400'000), std::uint8_t(i)});
    return samples;
}

} // namespace

// QTest calls each private slot as a test function, in declaration order, and runs a slot once per
// row of its _data slot. initTestCase runs before all of them, and xlsxLibraryOpenedBySave depends
// on that.
class TestRecording : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void recorder_data();
    void recorder();
    void recorderPauseContinueClear();
    void modelFollowsTheRecorder();

    void csvReadBack();
    void linesInEveryView_data();
    void linesInEveryView();
    void csvAppendNeedsTheSameColumns_data();
    void csvAppendNeedsTheSameColumns();
    void csvExisting_data();
    void csvExisting();
    void csvSavedAgain_data();
    void csvSavedAgain();
    void xlsxReadBack();
    void xlsxReplacesAFile();
    void xlsxLibraryOpenedBySave();
    void xlsxLibraryUnusable_data();
    void xlsxLibraryUnusable();
    void folderSyncedAfterRename_data();
    void folderSyncedAfterRename();
    void failedSaveLeavesTarget_data();
    void failedSaveLeavesTarget();
    void failedSavesUnderFewDescriptors();
    void xlsxTemporaryFilesBesideTarget_data();
    void xlsxTemporaryFilesBesideTarget();
    void saveThroughLink_data();
    void saveThroughLink();
    void replacedFileKeepsOwner_data();
    void replacedFileKeepsOwner();
    void longNames_data();
    void longNames();
    void errorTexts_data();
    void errorTexts();

    void emergencySave();
    void emergencyFolders_data();
    void emergencyFolders();
    void emergencyFallback();

private:
    // Whether the workbook library was already mapped into the process before any test ran. It is
    // read in initTestCase, before linesInEveryView or any other slot saves an .xlsx.
    bool m_xlsxLibraryAtStart = false;
};

namespace {

[[nodiscard]] bool xlsxLibraryLoaded()
{
    // RTLD_NOLOAD only asks whether the library is already mapped and never loads it, so the check
    // does not change what it measures.
    void *handle = ::dlopen(VELKAN_XLSXWRITER_SONAME, RTLD_NOW | RTLD_NOLOAD);
    // A successful RTLD_NOLOAD call still takes a reference, which dlclose gives back.
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace

void TestRecording::initTestCase()
{
    // This is taken before anything else, because every later .xlsx save would load the library
    // and leave nothing for xlsxLibraryOpenedBySave to check.
    m_xlsxLibraryAtStart = xlsxLibraryLoaded();
    const QString problem = testLocaleProblem();
    // A failure in initTestCase stops the whole run before any test function.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestRecording::recorder_data()
{
    QTest::addColumn<bool>("onlyChanges");
    QTest::addColumn<QList<int>>("readings"); // one every 5 ms
    QTest::addColumn<QList<int>>("keptBytes");
    QTest::addColumn<QList<int>>("keptTimes");

    // Readings are 5 ms apart. With only changes, a reading equal to the one before it is dropped,
    // so 127@0, 135@10, 143@25 and 127@30 remain; the second 127 stays because it differs from the
    // 143 before it.
    const QList<int> readings{127, 127, 135, 135, 135, 143, 127, 127};
    QTest::newRow("every reading") << false << readings << readings
                                   << QList<int>{0, 5, 10, 15, 20, 25, 30, 35};
    QTest::newRow("only changes") << true << readings << QList<int>{127, 135, 143, 127}
                                  << QList<int>{0, 10, 25, 30};
    // A constant input keeps its first reading, so the recording is not empty.
    QTest::newRow("only changes, never a change") << true << QList<int>{7, 7, 7} << QList<int>{7}
                                                  << QList<int>{0};
}

void TestRecording::recorder()
{
    QFETCH(bool, onlyChanges);
    QFETCH(QList<int>, readings);
    QFETCH(QList<int>, keptBytes);
    QFETCH(QList<int>, keptTimes);

    Recorder recorder;
    recorder.setOnlyChanges(onlyChanges);
    // A default time point is the clock's epoch; starting there makes each sample's elapsed time
    // equal to the offset added to its reading.
    const Recorder::Clock::time_point begin{};
    recorder.start(begin);
    for (qsizetype i = 0; i < readings.size(); ++i)
        recorder.add(std::uint8_t(readings[i]), begin + i * 5ms, std::int32_t(1000 + i));
    QList<int> bytes;
    QList<int> times;
    for (const Sample &sample : recorder.samples()) {
        bytes << sample.status;
        // elapsedUs is in microseconds, so dividing by 1000 gives the 5 ms steps of the table.
        times << int(sample.elapsedUs / 1000);
    }
    QCOMPARE(bytes, keptBytes);
    QCOMPARE(times, keptTimes);
    // In every row, kept samples leave the recording marked unsaved, even when only one sample was
    // kept.
    QVERIFY(recorder.unsaved());
}

void TestRecording::recorderPauseContinueClear()
{
    Recorder recorder;
    const Recorder::Clock::time_point t0{};
    // Before start, add refuses the reading and returns false.
    QVERIFY(!recorder.add(1, t0, 0)); // not started
    recorder.start(t0 + 100ms);
    QVERIFY(recorder.add(1, t0 + 110ms, 0));
    recorder.stop();
    // After stop, the reading is refused and not stored, as the count of two samples below
    // confirms.
    QVERIFY(!recorder.add(2, t0 + 120ms, 0));
    // Marking the current count as saved clears unsaved; the next accepted add sets it again.
    recorder.markSaved(recorder.samples().size());
    QVERIFY(!recorder.unsaved());
    recorder.start(t0 + 500ms); // continues: times still from the first start
    QVERIFY(recorder.add(3, t0 + 510ms, 0));
    QVERIFY(recorder.unsaved());
    QCOMPARE(recorder.samples().size(), 2u);
    // 510 ms minus the first start at 100 ms gives 410 ms, i.e. 410,000 µs, so the pause between
    // stop and the second start counts as elapsed time.
    QCOMPARE(recorder.samples().back().elapsedUs, 410'000);

    recorder.clear();
    QVERIFY(recorder.samples().empty());
    QVERIFY(!recorder.unsaved());
    QVERIFY(recorder.recording()); // emptying does not stop it
    // After clear, the first reading (here at 900 ms) becomes time zero; it is not measured from
    // the start at 100 ms or the one at 500 ms.
    QVERIFY(recorder.add(4, t0 + 900ms, 0));
    QCOMPARE(recorder.samples().back().elapsedUs, 0); // a new recording begins
}

void TestRecording::modelFollowsTheRecorder()
{
    Recorder recorder;
    forms::SampleModel model(recorder);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A status-only recording has nine columns: Nr., Zeit (ms), Uhrzeit, Byte, then the five pins
    // at indexes 4 to 8.
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Pin 15 ERROR");
    QCOMPARE(model.headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), "Pin 11 BUSY");

    const Recorder::Clock::time_point t0{};
    recorder.start(t0);
    // 47,142,017 ms of the day shows as 13:05:42,017, and the reading 7 ms later as 13:05:42,024.
    recorder.add(127, t0, 47'142'017);
    recorder.add(16, t0 + 7ms, 47'142'024);
    QCOMPARE(model.rowCount(), 0); // the views learn of the rows on sync only
    model.sync();
    QCOMPARE(model.rowCount(), 2);
    // Both pending rows arrive in one rowsInserted signal, and a second sync with nothing new
    // emits none.
    QCOMPARE(inserted.size(), 1);
    model.sync();
    QCOMPARE(inserted.size(), 1);

    QStringList row;
    for (int column = 0; column < model.columnCount(); ++column)
        row << model.index(1, column).data().toString();
    // Status 16 has only bit 4 set: ERROR 0, SELECT 1, PAPER END 0, ACK 0, and BUSY 1 because bit
    // 7 is clear and that pin reads inverted.
    QCOMPARE(row.join(u';'), QStringLiteral("2;7;13:05:42,024;16;0;1;0;0;1"));

    recorder.clear();
    model.sync();
    // The cleared recorder reaches the view as a single model reset at the next sync.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestRecording::csvReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.csv"));
    // A path that does not exist yet is reported as Created.
    QCOMPARE(recording::saveCsv(path, recording::SampleSpan(kSamples)), recording::CsvSave::Created);
    QCOMPARE(csvLines(path), QStringList{kHeader} + kRows);
    // No temporary file remains beside the target after a successful save.
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("messung.csv")}), QStringList{});
}

namespace {

// Both carry flags are set, so such a sample has the four control-pin columns and the pulse count.
constexpr std::uint8_t kBoth = recording::kCarriesControl | recording::kCarriesAck;
// Titles added after the status columns, and after Datenbyte where present, when samples carry
// control pins and the pulse count.
constexpr char kLineTitles[] = "Pin 1 STROBE;Pin 14 AUTOFEED;Pin 16 INIT;Pin 17 SELECT IN;ACK-Impulse";

// The rows of an .xlsx file as the .csv writes them: numbers without a
// fraction, times with the decimal comma, empty cells empty.
QStringList xlsxRows(const QString &path)
{
    // The reader script named by VELKAN_READ_XLSX prints JSON whose "rows" array holds cells as
    // [type, value] pairs.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELKAN_READ_XLSX), path});
    // On a timeout or a non-zero exit, the script's standard error becomes the only line, so the
    // caller's QCOMPARE shows why reading failed.
    if (!reader.waitForFinished(60'000) || reader.exitCode() != 0)
        return {QString::fromUtf8(reader.readAllStandardError())};
    QStringList lines;
    for (const QJsonValue row : QJsonDocument::fromJson(reader.readAllStandardOutput())["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue cell : row.toArray()) {
            const QString type = cell[0].toString();
            // A null value, as for a sample without a data byte, becomes an empty cell, the same
            // as in the .csv.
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

} // namespace

void TestRecording::linesInEveryView_data()
{
    QTest::addColumn<std::vector<Sample>>("samples");
    QTest::addColumn<QStringList>("lines"); // header, then the rows

    const QString header = QString::fromUtf8(kHeader);
    // Control 12: Strobe, AutoFeed and Init pins high, SelectIn low; 13: Strobe low too.
    QTest::newRow("status only: the columns of earlier recordings")
        << std::vector<Sample>{{0, 47'142'017, 127}} << QStringList{header, "1;0;13:05:42,017;127;1;1;1;1;1"};
    // A data value of -1 in every sample leaves out the Datenbyte column. Control byte 12 has bits
    // 2 and 3 set and reads 1;1;1;0: Strobe (bit 0), AutoFeed (bit 1) and SelectIn (bit 3) appear
    // inverted, Init (bit 2) as it is. 13 adds bit 0, so Strobe drops to 0. The count
    // 4,000,000,000 lies above the int32 range and must still appear in full.
    QTest::newRow("control pins as levels and the count")
        << std::vector<Sample>{{0, 47'142'017, 127, -1, 12, kBoth, 0}, {5, 47'142'022, 135, -1, 13, kBoth, 4'000'000'000u}}
        << QStringList{header + u';' + kLineTitles, "1;0;13:05:42,017;127;1;1;1;1;1;1;1;1;0;0",
                       "2;5;13:05:42,022;135;0;0;0;0;0;0;1;1;0;4000000000"};
    // 0x0B: every pin low; 0x04: every pin high; 0xF0: only Init low, the high bits ignored.
    QTest::newRow("every pin of the control register inverted right")
        << std::vector<Sample>{{0, 0, 127, -1, 0x0B, kBoth, 1}, {1, 1, 127, -1, 0x04, kBoth, 2},
                               {2, 2, 127, -1, 0xF0, kBoth, 3}}
        << QStringList{header + u';' + kLineTitles, "1;0;00:00:00,000;127;1;1;1;1;1;0;0;0;0;1",
                       "2;1;00:00:00,001;127;1;1;1;1;1;1;1;1;1;2", "3;2;00:00:00,002;127;1;1;1;1;1;1;1;0;1;3"};
    // Once any sample has a data byte, the column appears for all of them: -1 gives an empty cell,
    // while 0 and 255 are written as numbers, so 0 is not taken for absent.
    QTest::newRow("data byte where the lines were inputs, empty elsewhere")
        << std::vector<Sample>{{0, 0, 127, -1, 12, kBoth, 0}, {5, 5, 127, 0, 12, kBoth, 0}, {10, 10, 127, 255, 12, kBoth, 1}}
        << QStringList{header + QStringLiteral(";Datenbyte;") + kLineTitles, "1;0;00:00:00,000;127;1;1;1;1;1;;1;1;1;0;0",
                       "2;5;00:00:00,005;127;1;1;1;1;1;0;1;1;1;0;0", "3;10;00:00:00,010;127;1;1;1;1;1;255;1;1;1;0;1"};
    // A data byte without control flags adds only the Datenbyte column.
    QTest::newRow("data byte alone")
        << std::vector<Sample>{{0, 0, 127, 165}}
        << QStringList{header + QStringLiteral(";Datenbyte"), "1;0;00:00:00,000;127;1;1;1;1;1;165"};
}

// The .csv, the .xlsx (read by openpyxl) and the table show the same columns
// and cells: the data byte, the control pins and the count where the
// recording has them.
void TestRecording::linesInEveryView()
{
    QFETCH(std::vector<Sample>, samples);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("messung.csv"));
    QCOMPARE(recording::saveCsv(csv, recording::SampleSpan(samples)), recording::CsvSave::Created);
    QCOMPARE(csvLines(csv), lines);

    const QString xlsx = dir.filePath(QStringLiteral("messung.xlsx"));
    // The workbook is compared through xlsxRows, which renders its numbers and times as the .csv
    // text.
    recording::saveXlsx(xlsx, recording::SampleSpan(samples));
    QCOMPARE(xlsxRows(xlsx), lines);

    Recorder recorder;
    forms::SampleModel model(recorder);
    const Recorder::Clock::time_point t0{};
    recorder.start(t0);
    for (const Sample &sample : samples) {
        // LineState is rebuilt from the carry flags, so the model receives the control byte and
        // the pulse count only where the saved samples marked them as carried.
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
    // The titles are joined with ';' like the .csv header, so one expected list serves all three
    // views.
    shown << titles.join(u';');
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        shown << cells.join(u';');
    }
    QCOMPARE(shown, lines);
}

void TestRecording::csvAppendNeedsTheSameColumns_data()
{
    QTest::addColumn<std::vector<Sample>>("first");  // saved first
    QTest::addColumn<std::vector<Sample>>("second"); // then saved onto it
    QTest::addColumn<bool>("refused");

    const std::vector<Sample> status{{0, 0, 127}};
    const std::vector<Sample> lines{{0, 0, 127, -1, 12, kBoth, 3}};
    const std::vector<Sample> withData{{0, 0, 127, 7, 12, kBoth, 3}};
    // Appending needs exactly the same columns; a difference in either direction is refused,
    // whether one side has more columns or fewer.
    QTest::newRow("control pins and count onto the same: appended") << lines << lines << false;
    QTest::newRow("data byte onto data byte: appended") << withData << withData << false;
    QTest::newRow("status only onto status only: appended") << status << status << false;
    QTest::newRow("control pins onto status only: refused") << status << lines << true;
    QTest::newRow("status only onto control pins: refused") << lines << status << true;
    QTest::newRow("data byte onto a file without: refused") << lines << withData << true;
    QTest::newRow("no data byte onto a file with one: refused") << withData << lines << true;
}

void TestRecording::csvAppendNeedsTheSameColumns()
{
    QFETCH(std::vector<Sample>, first);
    QFETCH(std::vector<Sample>, second);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabelle.csv"));
    QCOMPARE(recording::saveCsv(path, recording::SampleSpan(first)), recording::CsvSave::Created);
    // The first file is kept so that a refused append can be shown to leave every byte in place.
    const QByteArray before = readAll(path);
    QString error;
    try {
        // This QCOMPARE runs only when saveCsv returns; a refusal jumps to the catch with its
        // message.
        QCOMPARE(recording::saveCsv(path, recording::SampleSpan(second)), recording::CsvSave::Appended);
    } catch (const recording::SaveError &e) {
        error = e.message();
    }
    QCOMPARE(!error.isEmpty(), refused);
    if (refused) {
        // The message names the cause, different columns ("andere Spalten"), rather than a general
        // failure.
        QVERIFY2(error.contains(QStringLiteral("andere Spalten")), qPrintable(error));
        QCOMPARE(readAll(path), before);
        return;
    }
    const QStringList saved = csvLines(path);
    // The header plus one row from each save.
    QCOMPARE(saved.size(), 3);
    QCOMPARE(saved[2], saved[1]); // both numbered from 1, same fields
}

void TestRecording::csvExisting_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("expected"); // the file afterwards

    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray header = QByteArray(kHeader) + "\r\n";
    const QByteArray oldRow = "1;0;08:00:00,000;127;1;1;1;1;1\r\n";
    // kSamples' rows as they are appended, each ending in CRLF.
    const QByteArray rows = kRows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";

    QTest::newRow("same header: appended") << bom + header + oldRow << false
                                           << bom + header + oldRow + rows;
    // A file without the mark and with LF ends is still appended to when its first line is the
    // header; its own bytes stay as they are, and the new rows still end in CRLF.
    QTest::newRow("same header, no BOM, LF ends") << QByteArray(kHeader) + "\n1;2\n" << false
                                                  << QByteArray(kHeader) + "\n1;2\n" + rows;
    // A last line without a line end gets CRLF before the new rows, so "1;0" and the first new row
    // do not merge into one line.
    QTest::newRow("last line without its end") << bom + header + "1;0" << false
                                               << bom + header + "1;0\r\n" + rows;
    // An empty file is treated as new: the mark and the header are written before the rows.
    QTest::newRow("empty file: written anew") << QByteArray() << false << bom + header + rows;
    QTest::newRow("another header: refused") << bom + "Datum;Wert\r\n1;2\r\n" << true
                                             << bom + "Datum;Wert\r\n1;2\r\n";
    // A header that is only the first part of kHeader is refused as well.
    QTest::newRow("a header with one column less: refused")
        << bom + "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR\r\n" << true
        << bom + "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR\r\n";
}

void TestRecording::csvExisting()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, refused);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabelle.csv"));
    writeFile(path, existing);
    // Mode 0640 is set so the check below can tell whether the save keeps it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QString error;
    try {
        recording::saveCsv(path, recording::SampleSpan(kSamples));
    } catch (const recording::SaveError &e) {
        error = e.message();
    }
    QCOMPARE(!error.isEmpty(), refused);
    if (refused)
        QVERIFY2(error.contains(QStringLiteral("andere Spalten")), qPrintable(error));
    QCOMPARE(readAll(path), expected);
    // The file keeps its permissions, and no temporary file stays behind.
    QCOMPARE(QFile::permissions(path) & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("tabelle.csv")}), QStringList{});
}

// What happens to the file between a recording's first save and its second.
enum class Between { Nothing, ThroughLink, OtherAppended, Replaced, LastRowEdited, AnotherRecording, CopiedToOther, Removed };

void TestRecording::csvSavedAgain_data()
{
    QTest::addColumn<int>("firstRows"); // of kSamples, in the first save
    QTest::addColumn<int>("between");
    QTest::addColumn<QStringList>("expected"); // the rows of the saved file afterwards

    // The other recording's single sample {0, 30,000,000, 1}: 30,000,000 ms is 8 h 20 min, and
    // status 1 has bits 3 to 7 clear, giving four zeros and BUSY 1.
    const QString other = QStringLiteral("1;0;08:20:00,000;1;0;0;0;0;1");
    // Row 2 as LastRowEdited leaves it, with its BUSY cell turned from 0 to 1.
    const QString edited = QStringLiteral("2;5;13:05:42,022;135;0;0;0;0;1");
    const QStringList firstTwo = kRows.mid(0, 2);
    // With two rows saved the first time, the second save appends just row 3, so the file holds
    // kRows once.
    QTest::newRow("recorded on, saved again: only the new row") << 2 << int(Between::Nothing) << kRows;
    QTest::newRow("saved again unchanged: nothing added") << 3 << int(Between::Nothing) << kRows;
    QTest::newRow("saved again through a link to it") << 2 << int(Between::ThroughLink) << kRows;
    // When the file has changed since the first save, the second save appends the whole recording,
    // numbered from 1 again, after what is there.
    QTest::newRow("another recording appended since: all rows")
        << 2 << int(Between::OtherAppended) << firstTwo + QStringList{other} + kRows;
    QTest::newRow("replaced by another recording since: all rows")
        << 2 << int(Between::Replaced) << QStringList{other} + kRows;
    QTest::newRow("its last row edited since: all rows")
        << 2 << int(Between::LastRowEdited) << QStringList{kRows[0], edited} + kRows;
    // A CsvSaves record that never saw this file appends every row, even though the file's last
    // two rows match.
    QTest::newRow("the same rows, never saved there: all rows")
        << 2 << int(Between::AnotherRecording) << firstTwo + kRows;
    QTest::newRow("a copy of the file with the same rows: all rows")
        << 2 << int(Between::CopiedToOther) << firstTwo + kRows;
    // After removal, the second save creates the file again with header and all rows.
    QTest::newRow("the file removed since: written anew") << 2 << int(Between::Removed) << kRows;
}

void TestRecording::csvSavedAgain()
{
    QFETCH(int, firstRows);
    QFETCH(int, between);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("a.csv"));
    // The record is passed to both saves; the rows show that saves sharing it can append only what
    // the first save did not write.
    recording::CsvSaves saves;
    const std::span<const Sample> all(kSamples);
    QCOMPARE(recording::saveCsv(path, recording::SampleSpan(all.first(std::size_t(firstRows))),
                                recording::CsvTarget::AppendOrCreate, &saves),
             recording::CsvSave::Created);
    recording::CsvSaves unknown;
    // Every case but AnotherRecording reuses the same record for the second save.
    recording::CsvSaves *second = &saves;
    const std::vector<Sample> otherRecording{{0, 30'000'000, 1}};
    switch (Between(between)) {
    case Between::Nothing:
        break;
    case Between::ThroughLink:
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.csv"))));
        path = dir.filePath(QStringLiteral("link.csv"));
        break;
    case Between::OtherAppended:
        // Saved without a record, so this append is not tracked in saves.
        recording::saveCsv(path, recording::SampleSpan(otherRecording));
        break;
    case Between::Replaced:
        QVERIFY(QFile::remove(path));
        recording::saveCsv(path, recording::SampleSpan(otherRecording));
        break;
    case Between::LastRowEdited: {
        QByteArray bytes = readAll(path);
        // Flips the BUSY cell of row 2, the last row the first save wrote, without changing the
        // file's length.
        bytes.replace("135;0;0;0;0;0", "135;0;0;0;0;1");
        writeFile(path, bytes);
        break;
    }
    case Between::AnotherRecording:
        second = &unknown;
        break;
    case Between::CopiedToOther:
        // The copy has the same bytes under another name, and the second save goes to the copy.
        QVERIFY(QFile::copy(path, dir.filePath(QStringLiteral("b.csv"))));
        path = dir.filePath(QStringLiteral("b.csv"));
        break;
    case Between::Removed:
        QVERIFY(QFile::remove(path));
        break;
    }
    recording::saveCsv(path, recording::SampleSpan(kSamples), recording::CsvTarget::AppendOrCreate, second);
    QCOMPARE(csvLines(path), QStringList{kHeader} + expected);

    // Saved once more, the file holds every row of the recording just once more.
    const QStringList before = csvLines(path);
    recording::saveCsv(path, recording::SampleSpan(kSamples), recording::CsvTarget::AppendOrCreate, second);
    QCOMPARE(csvLines(path), before);
}

void TestRecording::xlsxReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.xlsx"));
    recording::saveXlsx(path, recording::SampleSpan(kSamples));
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("messung.xlsx")}), QStringList{});

    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELKAN_READ_XLSX), path});
    QVERIFY(reader.waitForFinished(60'000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2")); // the header row stays in view
    const QJsonArray rows = book["rows"].toArray();
    // The header plus the three rows of kSamples.
    QCOMPARE(rows.size(), 4);

    QStringList header;
    for (const QJsonValue cell : rows[0].toArray()) {
        // Every header cell is stored as text.
        QCOMPARE(cell[0].toString(), QStringLiteral("text"));
        header << cell[1].toString();
    }
    QCOMPARE(header.join(u';'), QString::fromUtf8(kHeader));

    for (int r = 1; r < rows.size(); ++r) {
        QStringList cells;
        const QJsonArray row = rows[r].toArray();
        for (int c = 0; c < row.size(); ++c) {
            const QString type = row[c][0].toString();
            // Column 2 (Uhrzeit) is the only time cell; every other column, Nr. included, holds
            // numbers.
            QCOMPARE(type, c == 2 ? QStringLiteral("time") : QStringLiteral("number"));
            // The time arrives with a point before the milliseconds and is given the .csv's comma.
            cells << (c == 2 ? row[c][1].toString().replace(u'.', u',')
                             : QString::number(row[c][1].toDouble()));
        }
        QCOMPARE(cells.join(u';'), kRows[r - 1]);
    }
}

void TestRecording::xlsxReplacesAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.xlsx"));
    writeFile(path, "not a workbook");
    recording::saveXlsx(path, recording::SampleSpan(kSamples));
    // Whatever was in the file before is replaced, not kept or appended to.
    QVERIFY(readAll(path).startsWith("PK")); // a zip archive now
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("alt.xlsx")}), QStringList{});
}

// The program starts without the workbook library; the first .xlsx save opens it.
void TestRecording::xlsxLibraryOpenedBySave()
{
    // This relies on the reading in initTestCase, taken before earlier slots in the same run saved
    // workbooks and loaded the library.
    QVERIFY2(!m_xlsxLibraryAtStart, "libxlsxwriter was loaded before any .xlsx save");
    QTemporaryDir dir;
    recording::saveXlsx(dir.filePath(QStringLiteral("a.xlsx")), recording::SampleSpan(kSamples));
    QVERIFY(xlsxLibraryLoaded());
    QVERIFY(recording::XlsxLibrary::installed().loaded());
}

void TestRecording::xlsxLibraryUnusable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray("libvelkan-nosuch.so.0")
                             << "die Bibliothek für .xlsx-Dateien (libvelkan-nosuch.so.0) fehlt: ";
    // libz.so.1 loads but does not offer the workbook functions, so the message says "passt nicht"
    // rather than "fehlt".
    QTest::newRow("without the workbook functions")
        << QByteArray("libz.so.1") << "die Bibliothek für .xlsx-Dateien (libz.so.1) passt nicht: ";
}

void TestRecording::xlsxLibraryUnusable()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    // A failed load does not throw; it is reported through loaded() and error.
    const recording::XlsxLibrary library = recording::XlsxLibrary::load(file.constData());
    QVERIFY(!library.loaded());
    // Only the start of the message is fixed; the loader's own detail follows it.
    QVERIFY2(library.error.startsWith(error), qPrintable(library.error));
}

// The folders synced while a FolderSyncs lives, failing with `error` unless 0.
struct FolderSyncs {
    // Installs sync as AtomicFile's folder-sync function and keeps the function it replaces.
    // Because the hook is a plain function without an object, its state lives in statics, so only
    // one FolderSyncs may exist at a time.
    explicit FolderSyncs(int error)
    {
        s_error = error;
        s_synced.clear();
        m_previous = recording::AtomicFile::setFolderSync(&sync);
    }
    // Not copyable, so the previous function is restored exactly once, by the one destructor.
    FolderSyncs(const FolderSyncs &) = delete;
    FolderSyncs &operator=(const FolderSyncs &) = delete;
    ~FolderSyncs() { recording::AtomicFile::setFolderSync(m_previous); }
    [[nodiscard]] const QStringList &synced() const { return s_synced; }

private:
    // Records the folder behind the descriptor by reading its /proc/self/fd link.
    static int sync(int descriptor)
    {
        s_synced << QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).symLinkTarget();
        // With no error set, the real fsync runs; otherwise errno is set and -1 returned, as from
        // a failing fsync.
        if (s_error == 0)
            return ::fsync(descriptor);
        errno = s_error;
        return -1;
    }
    static inline int s_error = 0;
    static inline QStringList s_synced;
    recording::AtomicFile::SyncFunction m_previous = nullptr;
};

void TestRecording::folderSyncedAfterRename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // of the folder's sync
    for (const char *name : {"neu.csv", "neu.xlsx", "link.csv"}) {
        // Each name runs twice, once with a working folder sync and once with one failing with
        // EIO.
        QTest::addRow("%s", name) << name << 0;
        QTest::addRow("%s, the folder's sync fails", name) << name << EIO;
    }
}

void TestRecording::folderSyncedAfterRename()
{
    QFETCH(QString, name);
    QFETCH(int, error);

    QTemporaryDir dir;
    QTemporaryDir elsewhere; // where the link points
    QString target = dir.filePath(name);
    // For the link case, link.csv in dir points to ziel.csv in elsewhere, which does not exist
    // yet.
    if (name.startsWith(u"link")) {
        target = elsewhere.filePath(QStringLiteral("ziel.csv"));
        QVERIFY(QFile::link(target, dir.filePath(name)));
    }
    const FolderSyncs syncs(error);
    const QString message = save(dir.filePath(name), kSamples);
    // The folder that holds the renamed file, not the link's.
    QCOMPARE(syncs.synced(), QStringList{QFileInfo(target).absolutePath()});
    // Even when the folder sync fails, the file is in place, since the sync comes after the
    // rename.
    QVERIFY(QFileInfo::exists(target));
    if (error == 0) {
        QCOMPARE(message, QString());
        return;
    }
    // The message names both the failed folder sync and the errno.
    QVERIFY2(message.contains(QStringLiteral("ihr Ordner ließ sich nicht auf den Datenträger bringen")) &&
                 message.contains(QStringLiteral("EIO")),
             qPrintable(message));
}

void TestRecording::failedSaveLeavesTarget_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause"); // in the message

    // Five failures for each of the two writers, ten rows in all.
    for (const char *suffix : {"csv", "xlsx"}) {
        QTest::addRow("%s: folder missing", suffix) << suffix << "missing folder"
                                                    << "der Ordner ist nicht vorhanden";
        QTest::addRow("%s: target is a folder", suffix) << suffix << "folder" << "Ordner";
        // "full" is produced by a file size limit, which the save meets as EFBIG.
        QTest::addRow("%s: disk full", suffix) << suffix << "full" << "Datei zu groß (EFBIG)";
        // /dev/full exists but is not a regular file, and the save refuses to write through the
        // link to it.
        QTest::addRow("%s: link to /dev/full", suffix) << suffix << "device link"
                                                     << "das Ziel ist keine gewöhnliche Datei";
        QTest::addRow("%s: a named pipe", suffix) << suffix << "pipe" << "das Ziel ist keine gewöhnliche Datei";
    }
}

void TestRecording::failedSaveLeavesTarget()
{
    QFETCH(QString, suffix);
    QFETCH(QString, failure);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("ziel.") + suffix);
    // The existing .csv has the matching header, so the save would append to it. At about 5.1 KB
    // it lies below the 8000-byte limit, while 20,000 more rows do not.
    const QByteArray before = suffix == u"csv"
                                  ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + QByteArray(5000, 'x') + "\r\n"
                                  : QByteArray("an old workbook");
    // Lists what the setup itself leaves as a file; anything else found afterwards was left by the
    // save.
    QStringList expectedFiles;
    if (failure == u"missing folder") {
        // The folder "fehlt" is never made.
        path = dir.filePath(QStringLiteral("fehlt/ziel.") + suffix);
    } else if (failure == u"folder") {
        // A folder with a subfolder inside takes the target's name.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("ziel.") + suffix + QStringLiteral("/inhalt")));
    } else if (failure == u"device link") {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        expectedFiles << QStringLiteral("ziel.") + suffix;
    } else if (failure == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeFile(path, before);
        expectedFiles << QStringLiteral("ziel.") + suffix;
    }

    QString error;
    // Counted after the setup has closed its own files, so only the save's descriptors can change
    // the count.
    const int descriptors = openDescriptors();
    {
        const std::vector<Sample> samples = manySamples(20'000);
        // The limit lives in the optional and ends with this block, so the checks below run
        // without it.
        std::optional<FileSizeLimit> limit;
        if (failure == u"full")
            limit.emplace(8000);
        try {
            if (suffix == u"csv")
                recording::saveCsv(path, recording::SampleSpan(samples));
            else
                recording::saveXlsx(path, recording::SampleSpan(samples));
        } catch (const recording::SaveError &e) {
            error = e.message();
        }
    }
    QVERIFY2(error.contains(cause), qPrintable(error));
    // Every message in these rows begins with "Die ".
    QVERIFY2(error.startsWith(QStringLiteral("Die ")), qPrintable(error));
    if (failure == u"full")
        QCOMPARE(readAll(path), before);
    if (failure == u"folder")
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inhalt")));
    if (failure == u"device link")
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/full"));
    // The pipe is still there and still not a regular file.
    if (failure == u"pipe")
        QVERIFY(QFileInfo(path).isFile() == false && QFileInfo::exists(path));
    QCOMPARE(strayFiles(dir.path(), expectedFiles), QStringList{});
    // Every descriptor of the save is closed again.
    QCOMPARE(openDescriptors(), descriptors);
}

// A failed save closes all it opened: with 16 descriptors, as after
// "ulimit -n 16", thirty saves that fail on a full disk leave room for a good
// one and for the event loop of a new thread, whose wakeup pipe GLib cannot do
// without (it aborts the program). Runs in a child process that has the low
// limit; the parent mounts the small disk.
void TestRecording::failedSavesUnderFewDescriptors()
{
    // Set only in the child started by the parent branch below, so this one function holds both
    // halves.
    const QString full = qEnvironmentVariable("VELKAN_FEW_DESCRIPTORS");
    if (!full.isEmpty()) {
        const std::vector<Sample> samples = manySamples(20'000);
        // Under a soft limit of 16, a failing save that left even one descriptor open would reach
        // EMFILE before thirty rounds, and the ENOSPC check would fail.
        for (int i = 0; i < 30; ++i) {
            const QString error = save(QDir(full).filePath(QStringLiteral("voll.xlsx")), samples);
            QVERIFY2(error.contains(QStringLiteral("ENOSPC")), qPrintable(error));
        }
        // QTemporaryDir follows TMPDIR, which the parent pointed at the small disk, so this good
        // save goes to that disk too.
        QTemporaryDir dir;
        const QString error = save(dir.filePath(QStringLiteral("gut.xlsx")), kSamples);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The thread must start and then quit within ten seconds, which needs descriptors left
        // free after all the saves.
        QThread thread;
        thread.start();
        QVERIFY(thread.isRunning());
        thread.quit();
        QVERIFY(thread.wait(10'000));
        return;
    }
    // Mounts a 64k file system; where that is impossible the test is skipped with the helper's
    // reason.
    const SmallFileSystem small("64k");
    if (!small.mounted())
        QSKIP(small.whyNot());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELKAN_FEW_DESCRIPTORS"), small.path());
    environment.insert(QStringLiteral("TMPDIR"), small.path());
    child.setProcessEnvironment(environment);
    // The modifier runs in the child between fork and exec, so only the child gets the soft limit
    // of 16; the hard limit stays as it was.
    child.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child runs this binary with only this function's name, so it runs this test alone.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("failedSavesUnderFewDescriptors")});
    QVERIFY(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    // Only the last 3000 bytes of the merged output go into the failure message.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.right(3000).constData());
}

void TestRecording::xlsxTemporaryFilesBesideTarget_data()
{
    QTest::addColumn<bool>("targetOnSmallDisk");
    QTest::addColumn<QString>("cause"); // empty: saved
    QTest::newRow("TMPDIR full, the target's disk has room") << false << QString();
    QTest::newRow("the target's disk full") << true << QStringLiteral("kein Platz mehr auf dem Datenträger (ENOSPC)");
}

// libxlsxwriter's own temporary files go beside the target, not to TMPDIR;
// its "[ERROR]" lines reach standard error only through the save's message.
void TestRecording::xlsxTemporaryFilesBesideTarget()
{
    QFETCH(bool, targetOnSmallDisk);
    QFETCH(QString, cause);

    const SmallFileSystem small("64k");
    if (!small.mounted())
        QSKIP(small.whyNot());
    QTemporaryDir roomy;
    // In the first row the target sits on a roomy disk; in the second it sits on the small disk.
    const QString folder = targetOnSmallDisk ? small.path() : roomy.path();
    const QString path = QDir(folder).filePath(QStringLiteral("messung.xlsx"));
    QTemporaryDir errorsDir;
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    // TMPDIR points at the small disk in both rows, so a writer that put its temporary files there
    // would fail even when the target's disk has room.
    qputenv("TMPDIR", QFile::encodeName(small.path()));

    const QString errorsPath = errorsDir.filePath(QStringLiteral("stderr"));
    const int descriptors = openDescriptors();
    QString error;
    {
        // Standard error to a file for the save, as a terminal would show it.
        std::fflush(stderr);
        // stderr is flushed first so earlier buffered text does not land in the file, and
        // descriptor 2 is duplicated so it can be restored afterwards.
        const int savedStderr = ::dup(2);
        const int errors = ::open(QFile::encodeName(errorsPath).constData(), O_WRONLY | O_CREAT, 0600);
        ::dup2(errors, 2);
        ::close(errors);
        error = save(path, manySamples(20'000));
        // Flushing again sends the save's own buffered output to the file before descriptor 2 is
        // switched back.
        std::fflush(stderr);
        ::dup2(savedStderr, 2);
        ::close(savedStderr);
    }
    // TMPDIR is restored before any check, so a failing check cannot leave later tests with the
    // small disk as their temporary folder.
    qputenv("TMPDIR", savedTmpdir);

    QVERIFY2(error.contains(cause), qPrintable(error));
    QCOMPARE(QFileInfo::exists(path), cause.isEmpty());
    // An empty file shows that nothing, not even the library's messages, was written to standard
    // error during the save.
    QCOMPARE(readAll(errorsPath), QByteArray());
    // Nothing may remain on the small disk, whether the save failed or not.
    QCOMPARE(strayFiles(small.path(), {}), QStringList{});
    // On the roomy disk only the saved workbook may be present, and nothing at all when the save
    // failed.
    QCOMPARE(strayFiles(roomy.path(), cause.isEmpty() ? QStringList{QStringLiteral("messung.xlsx")} : QStringList{}),
             QStringList{});
    QCOMPARE(openDescriptors(), descriptors);
}

void TestRecording::saveThroughLink_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("link");   // where the link points
    QTest::addColumn<bool>("existing"); // the file it points to is there

    // "@" is replaced by the test folder below, which makes the link absolute.
    QTest::newRow("csv: relative link, appended") << "csv" << "echt/daten.csv" << true;
    QTest::newRow("csv: absolute link, appended") << "csv" << "@/echt/daten.csv" << true;
    QTest::newRow("csv: dangling link, file made") << "csv" << "echt/daten.csv" << false;
    // zwischen is itself a link to the real file, so verweis resolves in two steps.
    QTest::newRow("csv: link to a link") << "csv" << "zwischen.csv" << true;
    QTest::newRow("xlsx: relative link, replaced") << "xlsx" << "echt/daten.xlsx" << true;
    QTest::newRow("xlsx: dangling link, file made") << "xlsx" << "echt/daten.xlsx" << false;
    QTest::newRow("xlsx: link to a link") << "xlsx" << "zwischen.xlsx" << true;
}

// Saving through a symbolic link writes the file it points to, as editors do,
// and leaves the link a link.
void TestRecording::saveThroughLink()
{
    QFETCH(QString, suffix);
    QFETCH(QString, link);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("echt")));
    const QString real = dir.filePath(QStringLiteral("echt/daten.") + suffix);
    const QByteArray before = "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + "1;0;08:00:00,000;127;1;1;1;1;1\r\n";
    if (existing)
        writeFile(real, suffix == u"csv" ? before : QByteArray("an old workbook"));
    if (link.startsWith(u"zwischen"))
        QVERIFY(QFile::link(QStringLiteral("echt/daten.") + suffix, dir.filePath(link)));
    if (link.startsWith(u'@'))
        link = dir.path() + link.mid(1);
    const QString path = dir.filePath(QStringLiteral("verweis.") + suffix);
    // verweis points to the link value exactly as given, relative or absolute.
    QVERIFY(QFile::link(link, path));

    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The link must still be a link and must not be replaced by a regular file.
    QVERIFY(QFileInfo(path).isSymLink());
    if (suffix == u"csv")
        QCOMPARE(csvLines(real), QStringList{kHeader} + (existing ? QStringList{"1;0;08:00:00,000;127;1;1;1;1;1"}
                                                                   : QStringList{}) + kRows);
    else
        QVERIFY(readAll(real).startsWith("PK"));
    // No temporary file may remain in echt, the folder of the real file.
    QCOMPARE(strayFiles(dir.filePath(QStringLiteral("echt")), {QStringLiteral("daten.") + suffix}), QStringList{});
}

void TestRecording::replacedFileKeepsOwner_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv, appended") << "csv";
    QTest::newRow("xlsx, replaced") << "xlsx";
}

// As root, a save would otherwise give the file to root.
void TestRecording::replacedFileKeepsOwner()
{
    QFETCH(QString, suffix);
    // Only root can give the file to another owner, so other users skip this test.
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another owner to see whether a save keeps it");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fremd.") + suffix);
    writeFile(path, suffix == u"csv" ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" : QByteArray("old"));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), 4321, 4322), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);

    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    struct stat status {};
    QCOMPARE(::stat(name.constData(), &status), 0);
    QCOMPARE(status.st_uid, uid_t(4321));
    QCOMPARE(status.st_gid, gid_t(4322));
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
}

void TestRecording::longNames_data()
{
    QTest::addColumn<QString>("name");
    // The first loop adds whole units while one more unit still fits within 255 bytes with the
    // suffix; the second pads with 'x' to exactly 255. For "ä" (2 bytes) and ".csv", 125 umlauts
    // give 254 bytes, one more would give 256, so one 'x' makes 255.
    const auto fill = [](const QString &unit, int unitBytes, const QString &suffix) {
        QString name;
        while (QFile::encodeName(name + suffix).size() + unitBytes <= 255)
            name += unit;
        while (QFile::encodeName(name + suffix).size() < 255)
            name += u'x';
        return name + suffix;
    };
    QTest::newRow("csv, 255 bytes") << fill(QStringLiteral("a"), 1, QStringLiteral(".csv"));
    QTest::newRow("xlsx, 255 bytes") << fill(QStringLiteral("a"), 1, QStringLiteral(".xlsx"));
    QTest::newRow("csv, 255 bytes of umlauts") << fill(QStringLiteral("ä"), 2, QStringLiteral(".csv"));
    // 236 characters plus ".xlsx" make 241 bytes.
    QTest::newRow("xlsx, 241 bytes") << QString(236, u'b') + QStringLiteral(".xlsx");
}

// A name as long as the file system allows is saved: the temporary name
// beside it is short.
void TestRecording::longNames()
{
    QFETCH(QString, name);
    // Confirms that each row fits the 255-byte limit before it is saved.
    QCOMPARE(QFile::encodeName(name).size() <= 255, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(strayFiles(dir.path(), {name}), QStringList{});
}

void TestRecording::errorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("EMFILE") << EMFILE << "zu viele offene Dateien (EMFILE)";
    QTest::newRow("ENFILE") << ENFILE << "zu viele offene Dateien im System (ENFILE)";
    QTest::newRow("ENOSPC") << ENOSPC << "kein Platz mehr auf dem Datenträger (ENOSPC)";
    QTest::newRow("EDQUOT") << EDQUOT << "Speicherkontingent erschöpft (EDQUOT)";
    QTest::newRow("EFBIG") << EFBIG << "Datei zu groß (EFBIG)";
    QTest::newRow("ENOENT") << ENOENT << "der Ordner ist nicht vorhanden (ENOENT)";
    QTest::newRow("EISDIR") << EISDIR << "das Ziel ist ein Ordner (EISDIR)";
    QTest::newRow("EACCES") << EACCES << "Zugriff verweigert (EACCES)";
    QTest::newRow("EROFS") << EROFS << "der Datenträger ist schreibgeschützt (EROFS)";
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "der Name ist zu lang (ENAMETOOLONG)";
    QTest::newRow("ELOOP") << ELOOP << "zu viele Ebenen symbolischer Verknüpfungen (ELOOP)";
    QTest::newRow("EXDEV") << EXDEV << "Verknüpfung über Dateisysteme hinweg nicht möglich (EXDEV)";
    QTest::newRow("EIO") << EIO << "Ein-/Ausgabefehler (EIO)";
    QTest::newRow("ENOMEM") << ENOMEM << "nicht genügend Speicher (ENOMEM)";
    // A number without a text of its own gets the general wording with the number.
    QTest::newRow("unlisted number") << 4000 << "Systemfehler (errno 4000)";
}

// A failed save's cause in German with the errno's name, never the C
// library's English text.
void TestRecording::errorTexts()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(recording::describeError(error), text);
}

void TestRecording::emergencySave()
{
    QTemporaryDir dir;
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // A fixed time, so the expected names are known in advance.
    const QDateTime now(QDate(2026, 12, 16), QTime(4, 5, 6));

    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("daten")).toLocal8Bit());
    const QString first = recording::saveEmergency(recording::SampleSpan(kSamples), now);
    const QString second = recording::saveEmergency(recording::SampleSpan(kSamples), now);
    QCOMPARE(first, dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040506.csv")));
    // A second save in the same second gets "-2" and a file of its own.
    QCOMPARE(second, dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040506-2.csv")));
    QCOMPARE(csvLines(second), QStringList{kHeader} + kRows); // a file of its own, not appended

    // A file that appears under the name first is neither appended to nor replaced.
    const QString taken = dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040507.csv"));
    // A foreign file takes the name that the next second would give.
    QFile other(taken);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("fremd");
    other.close();
    QCOMPARE(recording::saveEmergency(recording::SampleSpan(kSamples), now.addSecs(1)),
             dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040507-2.csv")));
    QCOMPARE(readAll(taken), QByteArray("fremd"));

    // Without XDG_DATA_HOME, or with a relative one, under ~/.local/share.
    for (const QByteArray &xdg : {QByteArray(), QByteArray("relativ")}) {
        // An empty or relative XDG_DATA_HOME is passed over in favour of HOME/.local/share.
        qputenv("XDG_DATA_HOME", xdg);
        qputenv("HOME", dir.filePath(QStringLiteral("heim")).toLocal8Bit());
        QVERIFY(recording::saveEmergency(recording::SampleSpan(kSamples), now)
                    .startsWith(dir.filePath(QStringLiteral("heim/.local/share/velkan/"))));
    }
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
}

void TestRecording::emergencyFolders_data()
{
    QTest::addColumn<QString>("xdg");  // "-": unset
    QTest::addColumn<QString>("home"); // "-": unset
    QTest::addColumn<QStringList>("folders"); // "@": the test's folder, "~": the account's home

    // The home from the account database, which is found even without HOME.
    const QString account = QStringLiteral("~/.local/share/velkan");
    // The current folder, listed last in every row.
    const QString current = QDir::currentPath();
    // The order expected: XDG_DATA_HOME, HOME, the account's home, the current folder.
    QTest::newRow("XDG_DATA_HOME and HOME") << "@/daten" << "@/heim"
                                            << QStringList{"@/daten/velkan", "@/heim/.local/share/velkan", account, current};
    // A relative XDG_DATA_HOME is left out, not resolved against the current folder.
    QTest::newRow("relative XDG_DATA_HOME") << "daten" << "@/heim"
                                            << QStringList{"@/heim/.local/share/velkan", account, current};
    QTest::newRow("HOME unset: the account's home") << "-" << "-" << QStringList{account, current};
    // Empty values are treated like unset ones.
    QTest::newRow("HOME empty") << "" << "" << QStringList{account, current};
}

// Where a recording goes without a user: never "/.local/share" for a
// process without HOME, and at last the current folder.
void TestRecording::emergencyFolders()
{
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QStringList, folders);

    QTemporaryDir dir;
    const passwd *account = ::getpwuid(::getuid());
    QVERIFY(account);
    for (QString &folder : folders) {
        folder.replace(u'@', dir.path());
        if (folder.startsWith(u'~'))
            folder = QFile::decodeName(account->pw_dir) + folder.mid(1);
        // cleanPath on both sides, so extra slashes cannot make equal folders compare as
        // different.
        folder = QDir::cleanPath(folder);
    }
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // "-" unsets the variable; any other value has "@" replaced by the test folder.
    const auto set = [&dir](const char *name, QString value) {
        if (value == u"-")
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value.replace(u'@', dir.path())));
    };
    set("XDG_DATA_HOME", xdg);
    set("HOME", home);
    QStringList found = recording::emergencyFolders();
    for (QString &folder : found)
        folder = QDir::cleanPath(folder);
    // The environment is restored before comparing, so a failed QCOMPARE cannot leave it changed
    // for later tests.
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
    // The function is expected to name each folder once, so duplicates, such as the current folder
    // matching another entry, are dropped from the expected list.
    folders.removeDuplicates();
    QCOMPARE(found, folders);
}

// A folder that cannot be made (here: below a plain file, which holds even
// for root) passes the recording on to the next one.
void TestRecording::emergencyFallback()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("datei")), "kein Ordner");
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // A folder below a plain file can never be made, so the first choice fails.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("datei/daten"))));
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("heim"))));
    QString path;
    try {
        path = recording::saveEmergency(recording::SampleSpan(kSamples),
                                        QDateTime(QDate(2026, 12, 16), QTime(4, 5, 6)));
    } catch (const recording::SaveError &e) {
        // Any SaveError means the fallback did not happen, and the test fails with its message.
        QFAIL(qPrintable(e.message()));
    }
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
    // The failed folder is passed over and the recording lands under HOME/.local/share/velkan.
    QCOMPARE(path, dir.filePath(QStringLiteral("heim/.local/share/velkan/aufzeichnung-20261216-040506.csv")));
    QCOMPARE(csvLines(path), QStringList{kHeader} + kRows);
}

// Uses a QCoreApplication with no GUI, and the same main serves the child that
// failedSavesUnderFewDescriptors starts with a function name.
QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
