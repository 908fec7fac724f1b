// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The journal of a recording: its lines read back after a cut at every byte,
// a spoilt line, a foreign or missing header; the writer durable at a stop,
// stopped by a full disk or a file size limit with the recording kept in
// memory, refused a folder it cannot use, and refused a journal another
// holds; the recorder's rows read across its memory tail and the file; a
// left journal found, taken over and continued.
#include "recording/journal/journal.h"
#include "recording/journal/journal_format.h"
#include "recording/journal/journal_reader.h"
#include "recording/journal/journal_writer.h"
#include "recording/recorder.h"
#include "file_size_limit.h"
#include "small_file_system.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using recording::JournalReader;
using recording::JournalWriter;
using recording::Recorder;
using recording::Sample;
using namespace std::chrono_literals;

// Registers the sample vector with Qt's meta-type system so that it can be carried in a QVariant.
Q_DECLARE_METATYPE(std::vector<Sample>)

namespace {

// Compares every field of two samples, including the carries flags.
bool same(const Sample &a, const Sample &b)
{
    return a.elapsedUs == b.elapsedUs && a.msOfDay == b.msOfDay && a.status == b.status && a.data == b.data &&
           a.control == b.control && a.carries == b.carries && a.ackPulses == b.ackPulses;
}

// The edges of every field: no data byte, the largest counts, midnight's last ms.
const std::vector<Sample> kSamples{
    {0, 0, 0x7F},
    {5'000, 47'142'022, 0x87, 0xA5, 0x0B, recording::kCarriesControl | recording::kCarriesAck, 3},
    {999'999'999'999'000, 86'399'999, 0xFF, 0xFF, 0xFF, recording::kCarriesControl | recording::kCarriesAck,
     0xFFFFFFFFu},
};

// Builds a whole journal in memory: the header line with a fixed start time and the given port,
// followed by one formatted line per sample.
QByteArray journalBytes(const std::vector<Sample> &samples, const QString &port = QStringLiteral("/dev/parport0"))
{
    QByteArray bytes = QByteArray::fromStdString(
        recording::headerLine(QDateTime(QDate(2026, 12, 17), QTime(9, 40, 0, 123)), port));
    for (const Sample &sample : samples) {
        const auto line = recording::formatLine(sample);
        bytes.append(line.data(), qsizetype(line.size()));
    }
    return bytes;
}

// Returns an empty string when the file cannot be opened or fully written, so callers that check
// for a non-empty path catch the failure.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

std::vector<Sample> allOf(const recording::SampleSource &source)
{
    // The vector is sized from the source first, because read fills an existing range starting at
    // row 0.
    std::vector<Sample> all(source.size());
    if (!source.read(0, all))
        QTest::qFail("the rows could not be read", __FILE__, __LINE__);
    return all;
}

Sample sampleNumber(std::size_t i)
{
    // Every field is derived from i. For i = 3 this gives 15 000 µs elapsed, a time of day of 3
    // ms, status 21, data -1 (every multiple of 3 gets -1), control 3 and 1 ack pulse.
    return {std::int64_t(i * 5) * 1000, std::int32_t(i % 86'400'000), std::uint8_t(i * 7), std::int16_t(i % 3 ? i % 256 : -1),
            std::uint8_t(i), recording::kCarriesAck, std::uint32_t(i / 2)};
}

// Records `count` readings at 5 ms.
void record(Recorder &recorder, std::size_t count, Recorder::Clock::time_point begin)
{
    // The recorder is started once, then given count readings 5 ms apart. Status i*7 wraps in a
    // byte, so i = 40 gives 24.
    recorder.start(begin);
    for (std::size_t i = 0; i < count; ++i)
        recorder.add(std::uint8_t(i * 7), begin + i * 5ms, std::int32_t(i), {std::int16_t(i % 256), std::uint8_t(i), {}});
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void init();

    void linesRoundTrip();
    void cutAtEveryByte_data();
    void cutAtEveryByte();
    void spoiltJournals_data();
    void spoiltJournals();
    void notAJournal_data();
    void notAJournal();

    void writerDurableAtStop();
    void writerDurableWithinASecond();
    void diskFails_data();
    void diskFails();
    void folderUnusable_data();
    void folderUnusable();
    void lockedByAnother();

    void recorderReadsAcrossTailAndFile();
    void savedOrEmptiedLeavesNoJournal();
    void leftJournalRecovered();
    void endedWithoutCleanUp_data();
    void endedWithoutCleanUp();
    void tornJournalRecoveredAndContinued();

private:
    // Recreated before every test by init, so each test works in a fresh, empty directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // This folder does not exist beforehand; the journal code under test has to create it.
    QString folder() const { return m_dir->filePath(QStringLiteral("state/velkan")); }
};

void TestJournal::init() { m_dir = std::make_unique<QTemporaryDir>(); }

void TestJournal::linesRoundTrip()
{
    for (const Sample &sample : kSamples) {
        const auto line = recording::formatLine(sample);
        // Every line ends in a newline, which the reader depends on to find where a line stops.
        QCOMPARE(line.back(), '\n');
        const auto back = recording::parseLine(line);
        QVERIFY(back);
        QVERIFY(same(*back, sample));
    }
}

void TestJournal::cutAtEveryByte_data()
{
    QTest::addColumn<int>("cut");
    // Rows before the header's end are -1. After it, only complete lines count: a cut at the
    // header length plus 2*kLineLength - 1 yields 1 row, because the second line is one byte
    // short.
    QTest::addColumn<int>("rows"); // -1: no header left, not a journal
    const QByteArray whole = journalBytes(kSamples);
    const int header = int(whole.indexOf('\n')) + 1;
    for (int cut = 0; cut <= whole.size(); ++cut)
        QTest::addRow("cut at byte %d", cut) << cut
                                             << (cut < header ? -1 : (cut - header) / int(recording::kLineLength));
}

void TestJournal::cutAtEveryByte()
{
    QFETCH(int, cut);
    QFETCH(int, rows);
    const QString path = writeFile(m_dir->filePath(QStringLiteral("a.journal")), journalBytes(kSamples).left(cut));
    QVERIFY(!path.isEmpty());
    if (rows < 0) {
        // Without a complete header line, the reader refuses the file outright.
        QVERIFY_THROWS_EXCEPTION(recording::JournalError, JournalReader{path});
        return;
    }
    const JournalReader reader(path);
    QVERIFY(!reader.foreign());
    QCOMPARE(reader.size(), std::size_t(rows));
    // The header fields are read even when no row survives the cut.
    QCOMPARE(reader.portName(), QStringLiteral("/dev/parport0"));
    QCOMPARE(reader.started(), QDateTime(QDate(2026, 12, 17), QTime(9, 40, 0, 123)));
    const std::vector<Sample> read = allOf(reader);
    for (int i = 0; i < rows; ++i)
        QVERIFY(same(read[std::size_t(i)], kSamples[std::size_t(i)]));
}

void TestJournal::spoiltJournals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    const QByteArray whole = journalBytes(kSamples);
    const int header = int(whole.indexOf('\n')) + 1;
    const int line = int(recording::kLineLength);
    QByteArray digit = whole;
    // Changes one digit of the second line to a different one. The table expects only the first
    // row back.
    digit[header + line + 3] = digit[header + line + 3] == '1' ? '2' : '1';
    QTest::newRow("a digit changed in the second line") << digit << 1;
    QByteArray swapped = whole;
    // Two neighbouring pairs are swapped, so the line keeps its digits but not their order. Again
    // only one row is expected.
    std::swap(swapped[header + line + 10], swapped[header + line + 11]);
    std::swap(swapped[header + line + 14], swapped[header + line + 15]);
    QTest::newRow("digits swapped in the second line") << swapped << 1;
    QByteArray zeros = whole;
    // A power cut can leave a line as zero bytes of the right length. Those bytes end the rows
    // after the two sound ones.
    zeros.replace(header + 2 * line, line, QByteArray(line, '\0'));
    QTest::newRow("the last line zeros, as a power cut leaves it") << zeros << 2;
    QByteArray newline = whole;
    // Turning the first line's newline into ';' leaves no row readable at all.
    newline[header + line - 1] = ';';
    QTest::newRow("a line without its newline") << newline << 0;
    // One extra byte at the start of the second line makes it too long, so only the first row is
    // kept.
    QTest::newRow("a line too many bytes long") << whole.left(header + line) + "0" + whole.mid(header + line) << 1;
    // A port name with ';' and a newline must not break the header: all three rows still come
    // back.
    QTest::newRow("a port name with ';' and a newline")
        << journalBytes(kSamples, QStringLiteral("a;b\nc")) << 3;
}

void TestJournal::spoiltJournals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    const QString path = writeFile(m_dir->filePath(QStringLiteral("a.journal")), bytes);
    const JournalReader reader(path);
    QCOMPARE(reader.size(), std::size_t(rows));
    const std::vector<Sample> read = allOf(reader);
    for (int i = 0; i < rows; ++i)
        QVERIFY(same(read[std::size_t(i)], kSamples[std::size_t(i)]));
}

void TestJournal::notAJournal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // foreign means the header is recognised as a journal of this program, but of a different
    // format.
    QTest::addColumn<bool>("foreign"); // a journal of ours, of another version
    QTest::newRow("an empty file") << QByteArray() << false;
    QTest::newRow("a .csv file") << QByteArray("Nr.;Zeit (ms);Uhrzeit\r\n1;0;13:05:42,017\r\n") << false;
    // Five thousand bytes with no newline is a header that never ends, and it is rejected.
    QTest::newRow("a header without its end") << QByteArray(5000, 'v') << false;
    QByteArray later = journalBytes(kSamples);
    later.replace("velkan-journal;1;", "velkan-journal;2;");
    QTest::newRow("a later version") << later << true;
    QByteArray columns = journalBytes(kSamples);
    columns.replace("ack_pulses,", "ack_pulses,volts,");
    QTest::newRow("other columns") << columns << true;
}

void TestJournal::notAJournal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, foreign);
    const QString path = writeFile(m_dir->filePath(QStringLiteral("a.journal")), bytes);
    if (!foreign) {
        QVERIFY_THROWS_EXCEPTION(recording::JournalError, JournalReader{path});
        return;
    }
    const JournalReader reader(path);
    QVERIFY(reader.foreign());
    // A foreign journal's rows are not read, but its port name still is.
    QCOMPARE(reader.size(), 0u);
    QCOMPARE(reader.portName(), QStringLiteral("/dev/parport0"));
    // Taking it over is refused, and it stays as it was.
    Recorder recorder;
    QVERIFY_THROWS_EXCEPTION(recording::JournalError, recorder.recover(path));
    // The refused takeover must leave the file at its exact size.
    QCOMPARE(QFileInfo(path).size(), bytes.size());
}

void TestJournal::writerDurableAtStop()
{
    const auto writer = JournalWriter::create(folder(), QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    for (std::size_t i = 0; i < 1000; ++i)
        writer->append(sampleNumber(i));
    // waitDurable blocks until the rows are on disk, so durable and written both reach 1000 here.
    QVERIFY(writer->waitDurable());
    QCOMPARE(writer->durable(), 1000u);
    QCOMPARE(writer->written(), 1000u);
    // Read by another descriptor, as the next start would.
    const JournalReader reader(writer->path());
    QCOMPARE(reader.size(), 1000u);
    for (std::size_t i : {0u, 1u, 499u, 999u})
        QVERIFY(same(reader.at(i), sampleNumber(i)));
    // The journal must be readable by its owner alone, with no read permission for group or
    // others.
    QCOMPARE(QFileInfo(writer->path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // The start with its offset from UTC: the local time alone is ambiguous
    // once the clocks change.
    QFile file(writer->path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(file.readLine());
    // The start field must end in Z or ±hh:mm, so the header carries an offset from UTC.
    QVERIFY2(QRegularExpression(QStringLiteral(";start=[-0-9T:.]+(Z|[+-]\\d\\d:\\d\\d);")).match(header).hasMatch(),
             qPrintable(header));
}

void TestJournal::writerDurableWithinASecond()
{
    // Unasked, the rows become durable (within a second; the wait allows
    // for a loaded machine), also the first after the writer found nothing
    // to do for a while and sleeps without a timeout.
    const auto writer = JournalWriter::create(folder(), QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    for (std::size_t i = 0; i < 10; ++i)
        writer->append(sampleNumber(i));
    // Polls for up to 5 s. No waitDurable is called, so the writer must flush on its own.
    QTRY_COMPARE_WITH_TIMEOUT(writer->durable(), 10u, 5000);
    // Half a second with nothing appended lets the writer go idle before the next row arrives.
    QTest::qWait(500);
    writer->append(sampleNumber(10));
    // The single new row must still become durable, so an idle writer has to be woken by append.
    QTRY_COMPARE_WITH_TIMEOUT(writer->durable(), 11u, 5000);
    QCOMPARE(JournalReader(writer->path()).size(), 11u);
}

void TestJournal::diskFails_data()
{
    QTest::addColumn<bool>("tmpfs"); // else a file size limit
    QTest::addColumn<int>("error");
    // A 64 KiB tmpfs fills up and gives ENOSPC. The other row uses a 48 KiB file size limit, which
    // gives EFBIG.
    QTest::newRow("a full disk") << true << ENOSPC;
    QTest::newRow("a file size limit") << false << EFBIG;
}

void TestJournal::diskFails()
{
    QFETCH(bool, tmpfs);
    QFETCH(int, error);
    // The disk object is built in both rows, but it is used only in the tmpfs row.
    SmallFileSystem disk("64k");
    if (tmpfs && !disk.mounted())
        QSKIP(disk.whyNot());
    const QString journals = tmpfs ? disk.path() : folder();
    std::optional<FileSizeLimit> limit;
    // The size limit exists only in the second row. It is lifted before the last hundred rows are
    // added.
    if (!tmpfs)
        limit.emplace(48 * 1024);
    Recorder recorder;
    recorder.useJournal(journals, QStringLiteral("simuliert"));
    const auto begin = Recorder::Clock::now();
    record(recorder, 500, begin);
    // Five hundred rows still fit, so they become durable and no problem is reported yet.
    QVERIFY(recorder.makeDurable());
    QVERIFY(!recorder.takeJournalProblem());
    // Beyond the room on the disk: the writer stops, the rows stay.
    const std::size_t total = 5000;
    for (std::size_t i = 500; i < total; ++i)
        recorder.add(std::uint8_t(i * 7), begin + i * 5ms, std::int32_t(i), {std::int16_t(i % 256), std::uint8_t(i), {}});
    // makeDurable is polled until it fails, which happens once the writer has hit the limit.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.makeDurable(), 5000);
    recorder.add(1, begin + total * 5ms, 0); // the sample after the failure sees it
    const std::optional<QString> problem = recorder.takeJournalProblem();
    QVERIFY(problem);
    // The message names the errno in parentheses, for example "(ENOSPC)".
    QVERIFY2(problem->contains(QStringLiteral("(%1)").arg(error == ENOSPC ? "ENOSPC" : "EFBIG")),
             qPrintable(*problem));
    // The problem is handed out only once; a second take returns nothing.
    QVERIFY(!recorder.takeJournalProblem()); // one box
    limit.reset();
    for (std::size_t i = total; i < total + 100; ++i)
        recorder.add(std::uint8_t(i), begin + i * 5ms, 0);
    // 5000 rows, plus the one added after the failure, plus 100 more, gives 5101. The recorder
    // keeps every row in memory once the journal has stopped.
    QCOMPARE(recorder.size(), total + 101);
    const std::vector<Sample> all = recorder.samples();
    for (std::size_t i = 0; i < total; ++i) {
        QCOMPARE(all[i].status, std::uint8_t(i * 7));
        QCOMPARE(all[i].elapsedUs, std::int64_t(i * 5'000));
    }
    // Rows that never reached the journal still count as unsaved.
    QVERIFY(recorder.unsaved());
}

void TestJournal::folderUnusable_data()
{
    // In the first row, "EROFS" both selects the read-only file system and is the text the problem
    // must contain.
    QTest::addColumn<QString>("why");
    QTest::newRow("a read-only file system") << QStringLiteral("EROFS");
    QTest::newRow("a file where the folder should be") << QStringLiteral("lässt sich nicht anlegen: ein Teil des Pfades ist kein Verzeichnis (ENOTDIR)");
}

void TestJournal::folderUnusable()
{
    QFETCH(QString, why);
    SmallFileSystem readOnly("64k", true);
    QString journals;
    if (why == QStringLiteral("EROFS")) {
        if (!readOnly.mounted())
            QSKIP(readOnly.whyNot());
        journals = readOnly.path();
    } else {
        // Placing the folder under a regular file makes a component of the path not a directory.
        journals = writeFile(m_dir->filePath(QStringLiteral("datei")), "x") + QStringLiteral("/velkan");
    }
    Recorder recorder;
    recorder.useJournal(journals, QStringLiteral("simuliert"));
    record(recorder, 100, Recorder::Clock::now());
    const std::optional<QString> problem = recorder.takeJournalProblem();
    QVERIFY(problem);
    QVERIFY2(problem->contains(why), qPrintable(*problem));
    // The recording goes on in memory without a journal: all 100 rows are kept, and there is no
    // journal path.
    QCOMPARE(recorder.size(), 100u);
    QCOMPARE(recorder.at(99).status, std::uint8_t(99 * 7));
    QVERIFY(recorder.journalPath().isEmpty());
}

void TestJournal::lockedByAnother()
{
    Recorder first;
    first.useJournal(folder(), QStringLiteral("simuliert"));
    record(first, 10, Recorder::Clock::now());
    const QString path = first.journalPath();
    QVERIFY(!path.isEmpty());
    // A live writer's journal is no left one, and nobody else takes or removes it.
    QVERIFY(recording::leftJournals(folder()).isEmpty());
    Recorder second;
    // Neither taking over nor discarding is allowed while the first recorder holds the file, and
    // the file stays.
    QVERIFY_THROWS_EXCEPTION(recording::JournalError, second.recover(path));
    QVERIFY_THROWS_EXCEPTION(recording::JournalError, recording::discardJournal(path));
    QVERIFY(QFile::exists(path));
    QVERIFY(second.empty());
}

void TestJournal::recorderReadsAcrossTailAndFile()
{
    Recorder recorder;
    recorder.useJournal(folder(), QStringLiteral("simuliert"));
    const auto begin = Recorder::Clock::now();
    const std::size_t count = 50'000;
    // The first 50 000 rows are made durable in the file. The 3000 added afterwards may still be
    // only in memory.
    record(recorder, count, begin);
    QVERIFY(recorder.makeDurable());
    for (std::size_t i = count; i < count + 3000; ++i) // some not yet in the file
        recorder.add(std::uint8_t(i * 7), begin + i * 5ms, std::int32_t(i), {std::int16_t(i % 256), std::uint8_t(i), {}});
    const std::size_t total = recorder.size();
    QCOMPARE(total, count + 3000);
    // Windows of every size over every part: file, file and memory, memory.
    for (const std::size_t first : {std::size_t(0), std::size_t(1), count - 5000, count - 1, count + 2000}) {
        for (const std::size_t length : {std::size_t(1), std::size_t(100), std::size_t(4097), std::size_t(9000)}) {
            if (first + length > total)
                continue;
            std::vector<Sample> window(length);
            QVERIFY(recorder.read(first, window));
            for (std::size_t i = 0; i < length; ++i) {
                const std::size_t row = first + i;
                QCOMPARE(window[i].elapsedUs, std::int64_t(row * 5'000));
                QCOMPARE(window[i].status, std::uint8_t(row * 7));
                QCOMPARE(window[i].data, std::int16_t(row % 256));
                QCOMPARE(window[i].control, std::uint8_t(row));
            }
        }
    }
    const recording::Columns columns = recorder.columns();
    // record's readings carry a data byte and control pins but no ack count, and the columns
    // reflect that.
    QVERIFY(columns.dataByte && columns.controlPins && !columns.ackCount);
}

void TestJournal::savedOrEmptiedLeavesNoJournal()
{
    QString emptied;
    {
        Recorder recorder;
        recorder.useJournal(folder(), QStringLiteral("simuliert"));
        record(recorder, 10, Recorder::Clock::now());
        emptied = recorder.journalPath();
        // Clearing the recording removes its journal at once.
        recorder.clear();
        QVERIFY(!QFile::exists(emptied));
        recorder.add(1, Recorder::Clock::now(), 0); // a new recording, a new journal
        QVERIFY(QFile::exists(recorder.journalPath()));
        // With every row marked saved, destroying the recorder leaves no file behind.
        recorder.markSaved(recorder.size());
    }
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList());
    QVERIFY(recording::leftJournals(folder()).isEmpty());
}

void TestJournal::leftJournalRecovered()
{
    QString path;
    const auto begin = Recorder::Clock::now();
    {
        Recorder recorder;
        recorder.useJournal(folder(), QStringLiteral("/dev/parport0"));
        record(recorder, 300, begin);
        path = recorder.journalPath();
    } // ends unsaved: the journal stays for the next start
    QCOMPARE(recording::leftJournals(folder()), QStringList{path});
    const JournalReader reader(path);
    QCOMPARE(reader.size(), 300u);
    QCOMPARE(reader.portName(), QStringLiteral("/dev/parport0"));

    Recorder recorder;
    recorder.useJournal(folder(), QStringLiteral("/dev/parport0"));
    recorder.recover(path);
    QCOMPARE(recorder.size(), 300u);
    QVERIFY(recorder.unsaved());
    QVERIFY(!recorder.recording());
    QCOMPARE(recorder.journalPath(), path);
    // Once the new recorder holds the journal, it is no longer offered as left.
    QVERIFY(recording::leftJournals(folder()).isEmpty()); // held now
    QCOMPARE(recorder.at(299).status, std::uint8_t(299 * 7));
    // Continued: later in time, appended to the same file.
    recorder.start(Recorder::Clock::now());
    QVERIFY(recorder.add(0x42, Recorder::Clock::now(), 5));
    // The continued recording starts later in time, so its first row's elapsed time lies past row
    // 299's.
    QVERIFY(recorder.at(300).elapsedUs > recorder.at(299).elapsedUs);
    QVERIFY(recorder.makeDurable());
    // The new row is appended to the same file, making 301 lines.
    QCOMPARE(JournalReader(path).size(), 301u);
    QCOMPARE(JournalReader(path).at(300).status, 0x42);
    recorder.markSaved(recorder.size());
    recording::Recorder other;
    // The file is still held by the live recorder, so another recorder cannot take it over.
    QVERIFY_THROWS_EXCEPTION(recording::JournalError, other.recover(path));
}

void TestJournal::endedWithoutCleanUp_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("with every row saved: not offered, removed") << true;
    QTest::newRow("with rows unsaved: offered") << false;
}

void TestJournal::endedWithoutCleanUp()
{
    QFETCH(bool, saved);
    // A process that ends without its destructors, as one killed does.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto *recorder = new Recorder; // never destroyed
        recorder->useJournal(folder(), QStringLiteral("simuliert"));
        record(*recorder, 500, Recorder::Clock::now());
        (void)recorder->makeDurable();
        if (saved)
            recorder->markSaved(recorder->size());
        ::usleep(600'000); // the writer's next turns
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the recording process did not end as planned");
    // The child leaves exactly one journal in the folder.
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);
    // leftJournals removes a journal whose rows were all saved, and offers one that has unsaved
    // rows.
    const QStringList left = recording::leftJournals(folder());
    QCOMPARE(left.size(), saved ? 0 : 1);
    QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), saved ? 0 : 1);
    if (!saved) {
        const JournalReader reader(left.front());
        QCOMPARE(reader.size(), 500u);
        // Nothing was marked saved, so the header's saved count is 0.
        QCOMPARE(reader.savedRows(), 0u);
    }
}

void TestJournal::tornJournalRecoveredAndContinued()
{
    const QByteArray whole = journalBytes(kSamples);
    // Cutting the last 20 bytes tears the third line, leaving two whole rows.
    const QString path =
        writeFile(QDir(m_dir->path()).filePath(QStringLiteral("links.journal")), whole.left(whole.size() - 20));
    // A torn journal that nobody holds is offered as left.
    QCOMPARE(recording::leftJournals(m_dir->path()), QStringList{path});
    {
        Recorder recorder;
        // recover works without useJournal; the recorder continues in the recovered file.
        recorder.recover(path);
        QCOMPARE(recorder.size(), 2u);
        recorder.start(Recorder::Clock::now());
        recorder.add(0x11, Recorder::Clock::now(), 7);
        QVERIFY(recorder.makeDurable());
        // The new row took the torn one's place.
        const JournalReader reader(path);
        // The new row starts where the torn bytes were, so the file reads as three rows and not
        // four.
        QCOMPARE(reader.size(), 3u);
        QVERIFY(same(reader.at(1), kSamples[1]));
        QCOMPARE(reader.at(2).status, 0x11);
        QVERIFY(reader.at(2).elapsedUs > kSamples[1].elapsedUs);
    }
    // The recorder is destroyed by this point, so nothing holds the journal any longer and
    // discarding it removes the file.
    recording::discardJournal(path);
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
