// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recording room: the recorder with and without "Nur Änderungen", the
// table model, the .csv and .xlsx files read back, appending to a file with the
// same header, refusing one with another, failed writes that leave the target
// as it was, the save without a user, and the workbook library opened only by
// an .xlsx save.
#include "recording/atomic_file.h"
#include "recording/csv_writer.h"
#include "recording/emergency_save.h"
#include "recording/recorder.h"
#include "recording/sample_model.h"
#include "recording/xlsx_library.h"
#include "recording/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <dlfcn.h>
#include <sys/resource.h>

using recording::Recorder;
using recording::Sample;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::vector<Sample>)

namespace {

constexpr char kHeader[] = "Nr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR;Pin 13 SELECT;"
                           "Pin 12 PAPER END;Pin 10 ACK;Pin 11 BUSY";

// Three readings: nothing plugged in at 13:05:42.017, all low, pin 15 high.
const std::vector<Sample> kSamples{{0, 47'142'017, 127}, {5, 47'142'022, 135}, {1234, 47'143'251, 143}};
const QStringList kRows{"1;0;13:05:42,017;127;1;1;1;1;1", "2;5;13:05:42,022;135;0;0;0;0;0",
                        "3;1234;13:05:43,251;143;1;0;0;0;0"};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        found.removeAll(name);
    return found;
}

// Makes file writes beyond `bytes` fail with EFBIG, as on a full disk, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

std::vector<Sample> manySamples(std::size_t count)
{
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < count; ++i)
        samples.push_back({std::int64_t(i * 5), std::int32_t(i * 5 % 86'400'000), std::uint8_t(i)});
    return samples;
}

} // namespace

class TestRecording : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void recorder_data();
    void recorder();
    void recorderPauseContinueClear();
    void modelFollowsTheRecorder();

    void csvReadBack();
    void csvExisting_data();
    void csvExisting();
    void xlsxReadBack();
    void xlsxReplacesAFile();
    void xlsxLibraryOpenedBySave();
    void xlsxLibraryUnusable_data();
    void xlsxLibraryUnusable();
    void failedSaveLeavesTarget_data();
    void failedSaveLeavesTarget();

    void emergencySave();

private:
    bool m_xlsxLibraryAtStart = false;
};

namespace {

[[nodiscard]] bool xlsxLibraryLoaded()
{
    void *handle = ::dlopen(VELKAN_XLSXWRITER_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace

void TestRecording::initTestCase() { m_xlsxLibraryAtStart = xlsxLibraryLoaded(); }

void TestRecording::recorder_data()
{
    QTest::addColumn<bool>("onlyChanges");
    QTest::addColumn<QList<int>>("readings"); // one every 5 ms
    QTest::addColumn<QList<int>>("keptBytes");
    QTest::addColumn<QList<int>>("keptTimes");

    const QList<int> readings{127, 127, 135, 135, 135, 143, 127, 127};
    QTest::newRow("every reading") << false << readings << readings
                                   << QList<int>{0, 5, 10, 15, 20, 25, 30, 35};
    QTest::newRow("only changes") << true << readings << QList<int>{127, 135, 143, 127}
                                  << QList<int>{0, 10, 25, 30};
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
    const Recorder::Clock::time_point begin{};
    recorder.start(begin);
    for (qsizetype i = 0; i < readings.size(); ++i)
        recorder.add(std::uint8_t(readings[i]), begin + i * 5ms, std::int32_t(1000 + i));
    QList<int> bytes;
    QList<int> times;
    for (const Sample &sample : recorder.samples()) {
        bytes << sample.status;
        times << int(sample.elapsedMs);
    }
    QCOMPARE(bytes, keptBytes);
    QCOMPARE(times, keptTimes);
    QVERIFY(recorder.unsaved());
}

void TestRecording::recorderPauseContinueClear()
{
    Recorder recorder;
    const Recorder::Clock::time_point t0{};
    QVERIFY(!recorder.add(1, t0, 0)); // not started
    recorder.start(t0 + 100ms);
    QVERIFY(recorder.add(1, t0 + 110ms, 0));
    recorder.stop();
    QVERIFY(!recorder.add(2, t0 + 120ms, 0));
    recorder.markSaved(recorder.samples().size());
    QVERIFY(!recorder.unsaved());
    recorder.start(t0 + 500ms); // continues: times still from the first start
    QVERIFY(recorder.add(3, t0 + 510ms, 0));
    QVERIFY(recorder.unsaved());
    QCOMPARE(recorder.samples().size(), 2u);
    QCOMPARE(recorder.samples().back().elapsedMs, 410);

    recorder.clear();
    QVERIFY(recorder.samples().empty());
    QVERIFY(!recorder.unsaved());
    QVERIFY(recorder.recording()); // emptying does not stop it
    QVERIFY(recorder.add(4, t0 + 900ms, 0));
    QCOMPARE(recorder.samples().back().elapsedMs, 0); // a new recording begins
}

void TestRecording::modelFollowsTheRecorder()
{
    Recorder recorder;
    recording::SampleModel model(recorder);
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

void TestRecording::csvReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.csv"));
    QCOMPARE(recording::saveCsv(path, kSamples), recording::CsvSave::Created);
    QCOMPARE(csvLines(path), QStringList{kHeader} + kRows);
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("messung.csv")}), QStringList{});
}

void TestRecording::csvExisting_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("expected"); // the file afterwards

    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray header = QByteArray(kHeader) + "\r\n";
    const QByteArray oldRow = "1;0;08:00:00,000;127;1;1;1;1;1\r\n";
    const QByteArray rows = kRows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";

    QTest::newRow("same header: appended") << bom + header + oldRow << false
                                           << bom + header + oldRow + rows;
    QTest::newRow("same header, no BOM, LF ends") << QByteArray(kHeader) + "\n1;2\n" << false
                                                  << QByteArray(kHeader) + "\n1;2\n" + rows;
    QTest::newRow("last line without its end") << bom + header + "1;0" << false
                                               << bom + header + "1;0\r\n" + rows;
    QTest::newRow("empty file: written anew") << QByteArray() << false << bom + header + rows;
    QTest::newRow("another header: refused") << bom + "Datum;Wert\r\n1;2\r\n" << true
                                             << bom + "Datum;Wert\r\n1;2\r\n";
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
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QString error;
    try {
        recording::saveCsv(path, kSamples);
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

void TestRecording::xlsxReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.xlsx"));
    recording::saveXlsx(path, kSamples);
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("messung.xlsx")}), QStringList{});

    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELKAN_READ_XLSX), path});
    QVERIFY(reader.waitForFinished(60'000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2")); // the header row stays in view
    const QJsonArray rows = book["rows"].toArray();
    QCOMPARE(rows.size(), 4);

    QStringList header;
    for (const QJsonValue cell : rows[0].toArray()) {
        QCOMPARE(cell[0].toString(), QStringLiteral("text"));
        header << cell[1].toString();
    }
    QCOMPARE(header.join(u';'), QString::fromUtf8(kHeader));

    for (int r = 1; r < rows.size(); ++r) {
        QStringList cells;
        const QJsonArray row = rows[r].toArray();
        for (int c = 0; c < row.size(); ++c) {
            const QString type = row[c][0].toString();
            QCOMPARE(type, c == 2 ? QStringLiteral("time") : QStringLiteral("number"));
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
    recording::saveXlsx(path, kSamples);
    QVERIFY(readAll(path).startsWith("PK")); // a zip archive now
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("alt.xlsx")}), QStringList{});
}

// The program starts without the workbook library; the first .xlsx save opens it.
void TestRecording::xlsxLibraryOpenedBySave()
{
    QVERIFY2(!m_xlsxLibraryAtStart, "libxlsxwriter was loaded before any .xlsx save");
    QTemporaryDir dir;
    recording::saveXlsx(dir.filePath(QStringLiteral("a.xlsx")), kSamples);
    QVERIFY(xlsxLibraryLoaded());
    QVERIFY(recording::XlsxLibrary::installed().loaded());
}

void TestRecording::xlsxLibraryUnusable_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray("libvelkan-nosuch.so.0")
                             << "die Bibliothek für .xlsx-Dateien (libvelkan-nosuch.so.0) fehlt: ";
    QTest::newRow("without the workbook functions")
        << QByteArray("libz.so.1") << "die Bibliothek für .xlsx-Dateien (libz.so.1) passt nicht: ";
}

void TestRecording::xlsxLibraryUnusable()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    const recording::XlsxLibrary library = recording::XlsxLibrary::load(file.constData());
    QVERIFY(!library.loaded());
    QVERIFY2(library.error.startsWith(error), qPrintable(library.error));
}

void TestRecording::failedSaveLeavesTarget_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause"); // in the message

    for (const char *suffix : {"csv", "xlsx"}) {
        QTest::addRow("%s: folder missing", suffix) << suffix << "missing folder"
                                                    << "der Ordner ist nicht vorhanden";
        QTest::addRow("%s: target is a folder", suffix) << suffix << "folder" << "Ordner";
        QTest::addRow("%s: disk full", suffix) << suffix << "full" << "Datei zu groß";
    }
}

void TestRecording::failedSaveLeavesTarget()
{
    QFETCH(QString, suffix);
    QFETCH(QString, failure);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("ziel.") + suffix);
    const QByteArray before = suffix == u"csv"
                                  ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + QByteArray(5000, 'x') + "\r\n"
                                  : QByteArray("an old workbook");
    QStringList expectedFiles;
    if (failure == u"missing folder") {
        path = dir.filePath(QStringLiteral("fehlt/ziel.") + suffix);
    } else if (failure == u"folder") {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("ziel.") + suffix + QStringLiteral("/inhalt")));
    } else {
        writeFile(path, before);
        expectedFiles << QStringLiteral("ziel.") + suffix;
    }

    QString error;
    {
        const std::vector<Sample> samples = manySamples(20'000);
        std::optional<FileSizeLimit> limit;
        if (failure == u"full")
            limit.emplace(8000);
        try {
            if (suffix == u"csv")
                recording::saveCsv(path, samples);
            else
                recording::saveXlsx(path, samples);
        } catch (const recording::SaveError &e) {
            error = e.message();
        }
    }
    QVERIFY2(error.contains(cause), qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral("Die ")), qPrintable(error));
    if (failure == u"full")
        QCOMPARE(readAll(path), before);
    if (failure == u"folder")
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inhalt")));
    QCOMPARE(strayFiles(dir.path(), expectedFiles), QStringList{});
}

void TestRecording::emergencySave()
{
    QTemporaryDir dir;
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const QDateTime now(QDate(2026, 12, 16), QTime(4, 5, 6));

    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("daten")).toLocal8Bit());
    const QString first = recording::saveEmergency(kSamples, now);
    const QString second = recording::saveEmergency(kSamples, now);
    QCOMPARE(first, dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040506.csv")));
    QCOMPARE(second, dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040506-2.csv")));
    QCOMPARE(csvLines(second), QStringList{kHeader} + kRows); // a file of its own, not appended

    // A file that appears under the name first is neither appended to nor replaced.
    const QString taken = dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040507.csv"));
    QFile other(taken);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("fremd");
    other.close();
    QCOMPARE(recording::saveEmergency(kSamples, now.addSecs(1)),
             dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040507-2.csv")));
    QCOMPARE(readAll(taken), QByteArray("fremd"));

    // Without XDG_DATA_HOME, or with a relative one, under ~/.local/share.
    for (const QByteArray &xdg : {QByteArray(), QByteArray("relativ")}) {
        qputenv("XDG_DATA_HOME", xdg);
        qputenv("HOME", dir.filePath(QStringLiteral("heim")).toLocal8Bit());
        QVERIFY(recording::saveEmergency(kSamples, now)
                    .startsWith(dir.filePath(QStringLiteral("heim/.local/share/velkan/"))));
    }
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
}

QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
