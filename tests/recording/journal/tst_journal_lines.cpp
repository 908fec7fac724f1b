// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The journal's lines beside the rows and its damage: output writes and gaps
// kept and given back, rows found by index among them, a journal of the
// first format still restored and continued, a flipped bit or a spoilt count
// costing one line and no more, a file removed or replaced under the writer
// noticed, a left journal summed up from its header and size alone.
#include "recording/journal/journal.h"
#include "recording/journal/journal_format.h"
#include "recording/journal/journal_reader.h"
#include "recording/journal/journal_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <thread>

using recording::JournalReader;
using recording::JournalWriter;
using recording::Sample;
using namespace std::chrono_literals;

namespace {

const QDateTime kStart(QDate(2026, 12, 17), QTime(9, 40, 0, 123));

Sample sampleNumber(std::size_t i)
{
    return {std::int64_t(i) * 5'000, std::int32_t(i % 86'400'000), std::uint8_t(i * 7), std::int16_t(i % 256),
            std::uint8_t(i), recording::kCarriesAck, std::uint32_t(i / 2)};
}

bool same(const Sample &a, const Sample &b)
{
    return a.elapsedUs == b.elapsedUs && a.msOfDay == b.msOfDay && a.status == b.status && a.data == b.data &&
           a.control == b.control && a.ackPulses == b.ackPulses;
}

// A journal of `rows` rows in `version`, as a writer of that version left it.
QByteArray journalBytes(std::size_t rows, int version, std::size_t saved = 0)
{
    std::string header = recording::headerLine(kStart, QStringLiteral("simuliert"), version);
    const std::string counts = recording::countsField({saved, 0, 0}, version);
    header.replace(header.find(";saved=") + 7, counts.size(), counts);
    QByteArray bytes = QByteArray::fromStdString(header);
    for (std::size_t i = 0; i < rows; ++i)
        bytes += QByteArray::fromStdString(recording::formatLine(sampleNumber(i), version));
    return bytes;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestJournalLines : public QObject {
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void writesAndGapsKept_data();
    void writesAndGapsKept();
    void firstFormatRestoredAndContinued();
    void flippedBitCostsOneRow();
    void spoiltCounts_data();
    void spoiltCounts();
    void fileLostUnderTheWriter_data();
    void fileLostUnderTheWriter();
    void folderAndFileForTheUserAlone();
    void kindTold_data();
    void kindTold();

private:
    [[nodiscard]] QString folder() const { return m_dir->filePath(QStringLiteral("velkan")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestJournalLines::writesAndGapsKept_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("writesPerRow");
    QTest::newRow("no writes") << 3000 << 0;
    QTest::newRow("a write a row") << 3000 << 1;
    QTest::newRow("a run of writes between rows") << 2500 << 7;
}

// Rows, writes and gaps interleaved as a recording makes them; the rows are
// read by index across the index's strides, the writes and gaps come back
// on taking the journal over, and the summary counts them from the header.
void TestJournalLines::writesAndGapsKept()
{
    QFETCH(int, rows);
    QFETCH(int, writesPerRow);
    QString path;
    {
        const auto writer = JournalWriter::create(folder(), kStart, QStringLiteral("simuliert"));
        for (int i = 0; i < rows; ++i) {
            writer->append(sampleNumber(std::size_t(i)));
            for (int w = 0; w < writesPerRow; ++w)
                writer->appendWrite(std::int64_t(i) * 5'000 + w, std::uint8_t(i + w));
            if (i % 1000 == 999)
                writer->appendGap({std::int64_t(i) * 5'000, std::int64_t(i) * 5'000 + 4'000});
        }
        // A write behind the last row is made durable as well.
        writer->appendWrite(std::int64_t(rows) * 5'000, 0xEE);
        QVERIFY(writer->waitDurable());
        QCOMPARE(JournalReader(writer->path()).writes().size(), std::size_t(rows * writesPerRow + 1));
        QCOMPARE(writer->written(), std::size_t(rows));
        std::vector<Sample> read(700);
        QVERIFY(writer->readRows(std::size_t(rows) - 700, read));
        QVERIFY(same(read.back(), sampleNumber(std::size_t(rows) - 1)));
        path = writer->path();
    }
    const recording::JournalSummary summary = recording::summarizeJournal(path);
    QCOMPARE(summary.rows, std::size_t(rows));
    QCOMPARE(summary.unsaved, std::size_t(rows));
    QVERIFY(summary.writes);
    const JournalWriter::Adopted adopted = JournalWriter::adopt(path);
    QCOMPARE(adopted.version, recording::kJournalVersion);
    QCOMPARE(adopted.rows, std::size_t(rows));
    QCOMPARE(adopted.badLines, 0u);
    QCOMPARE(adopted.writes.size(), std::size_t(rows * writesPerRow + 1));
    QCOMPARE(adopted.writes.last(), (recording::WriteLog::Write{std::int64_t(rows) * 5'000, 0xEE}));
    if (const int w = writesPerRow - 1; w >= 0) // the last write after row 1234
        QCOMPARE(adopted.writes.at(std::size_t(writesPerRow * 1234 + w)),
                 (recording::WriteLog::Write{1234 * 5'000 + w, std::uint8_t(1234 + w)}));
    QCOMPARE(adopted.gaps.size(), std::size_t(rows / 1000));
    QCOMPARE(adopted.gaps.at(0), (recording::Gap{999 * 5'000, 999 * 5'000 + 4'000}));
    for (const std::size_t first : {std::size_t(0), std::size_t(1023), std::size_t(1024), std::size_t(rows) - 3}) {
        std::vector<Sample> read(3);
        QVERIFY(adopted.writer->readRows(first, read));
        for (std::size_t i = 0; i < read.size(); ++i)
            QVERIFY2(same(read[i], sampleNumber(first + i)), qPrintable(QString::number(first + i)));
    }
}

// Users have journals of the first format on disk: restored with their rows
// (no writes), continued in that format, read again as before.
void TestJournalLines::firstFormatRestoredAndContinued()
{
    QDir().mkpath(folder());
    const QString path = writeFile(QDir(folder()).filePath(QStringLiteral("alt.journal")), journalBytes(1500, 1));
    const recording::JournalSummary summary = recording::summarizeJournal(path);
    QCOMPARE(summary.version, 1);
    QVERIFY(summary.readable);
    QCOMPARE(summary.rows, 1500u);
    QVERIFY(!summary.writes);
    {
        JournalWriter::Adopted adopted = JournalWriter::adopt(path);
        QCOMPARE(adopted.version, 1);
        QCOMPARE(adopted.rows, 1500u);
        QVERIFY(adopted.writes.empty());
        adopted.writer->appendWrite(7'600'000, 0x55); // no place for it in this format
        adopted.writer->append(sampleNumber(1520));
        QVERIFY(adopted.writer->waitDurable());
    }
    const JournalReader reader(path);
    QCOMPARE(reader.version(), 1);
    QCOMPARE(reader.size(), 1501u);
    QCOMPARE(reader.badLines(), 0u);
    QVERIFY(same(reader.at(1499), sampleNumber(1499)));
    QVERIFY(same(reader.at(1500), sampleNumber(1520)));
}

// One flipped bit in row 101 of 10 000: the other 9 999 come back, the line
// is counted, the file stays byte for byte, and taking it over cuts nothing.
void TestJournalLines::flippedBitCostsOneRow()
{
    QDir().mkpath(folder());
    QByteArray bytes = journalBytes(10'000, recording::kJournalVersion);
    const qsizetype header = bytes.indexOf('\n') + 1;
    bytes[header + 100 * qsizetype(recording::kLineLength) + 20] ^= 0x04;
    const QString path = writeFile(QDir(folder()).filePath(QStringLiteral("kaputt.journal")), bytes);
    {
        const JournalReader reader(path);
        QCOMPARE(reader.size(), 9'999u);
        QCOMPARE(reader.badLines(), 1u);
        QVERIFY(same(reader.at(99), sampleNumber(99)));
        QVERIFY(same(reader.at(100), sampleNumber(101)));
        QVERIFY(same(reader.at(9'998), sampleNumber(9'999)));
    }
    QCOMPARE(readFile(path), bytes);
    const JournalWriter::Adopted adopted = JournalWriter::adopt(path);
    QCOMPARE(adopted.rows, 9'999u);
    QCOMPARE(adopted.badLines, 1u);
    QVERIFY(QFileInfo(path).size() >= bytes.size());
    QCOMPARE(readFile(path).left(header + 200 * qsizetype(recording::kLineLength)),
             bytes.left(header + 200 * qsizetype(recording::kLineLength)));
}

void TestJournalLines::spoiltCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("offered"); // left for the user, not removed as saved
    QTest::addColumn<int>("saved");    // as the reader takes it
    const QByteArray saved = journalBytes(50, recording::kJournalVersion, 50);
    QTest::newRow("all saved, sound") << saved << false << 50;
    QByteArray flipped = saved;
    flipped.replace(";saved=000000000050", ";saved=000000000090");
    QTest::newRow("a saved count whose check fails") << flipped << true << 0;
    QTest::newRow("a first-format count beyond the rows") << journalBytes(50, 1, 900) << true << 0;
    QTest::newRow("a first-format count of all rows") << journalBytes(50, 1, 50) << false << 50;
    QTest::newRow("half saved") << journalBytes(50, recording::kJournalVersion, 25) << true << 25;
}

// A spoilt count is read as "nothing saved": the journal is offered, never
// removed as if its rows were in a file.
void TestJournalLines::spoiltCounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, offered);
    QFETCH(int, saved);
    QDir().mkpath(folder());
    const QString path = writeFile(QDir(folder()).filePath(QStringLiteral("a.journal")), bytes);
    QCOMPARE(JournalReader(path).savedRows(), std::size_t(saved));
    QCOMPARE(recording::leftJournals(folder()), offered ? QStringList{path} : QStringList{});
    QCOMPARE(QFile::exists(path), offered);
}

void TestJournalLines::fileLostUnderTheWriter_data()
{
    QTest::addColumn<bool>("replaced"); // another file under its name, not none
    QTest::addColumn<bool>("paused");   // nothing being appended meanwhile
    QTest::newRow("removed while recording") << false << false;
    QTest::newRow("removed while paused") << false << true;
    QTest::newRow("replaced while recording") << true << false;
}

// The writer sees within a second that its file is gone or another: it
// stops as on a failed disk, and its rows are still readable.
void TestJournalLines::fileLostUnderTheWriter()
{
    QFETCH(bool, replaced);
    QFETCH(bool, paused);
    const auto writer = JournalWriter::create(folder(), kStart, QStringLiteral("simuliert"));
    for (std::size_t i = 0; i < 100; ++i)
        writer->append(sampleNumber(i));
    QVERIFY(writer->waitDurable());
    QVERIFY(QFile::remove(writer->path()));
    if (replaced)
        QVERIFY(!writeFile(writer->path(), QByteArray("x")).isEmpty());
    const auto lost = std::chrono::steady_clock::now();
    std::size_t row = 100;
    while (!writer->failure() && std::chrono::steady_clock::now() - lost < 3s) {
        if (!paused)
            writer->append(sampleNumber(row++));
        std::this_thread::sleep_for(10ms);
    }
    QVERIFY(writer->failure().has_value());
    QVERIFY(std::chrono::steady_clock::now() - lost < 1500ms);
    std::vector<Sample> read(100);
    QVERIFY(writer->readRows(0, read));
    QVERIFY(same(read[99], sampleNumber(99)));
}

void TestJournalLines::folderAndFileForTheUserAlone()
{
    const auto writer = JournalWriter::create(folder(), kStart, QStringLiteral("simuliert"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(folder()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
    const QString left = QDir(folder()).filePath(QStringLiteral("alt.journal"));
    QVERIFY(!writeFile(left, journalBytes(10, 1)).isEmpty());
    QVERIFY(QFile::setPermissions(left, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    const JournalWriter::Adopted adopted = JournalWriter::adopt(left);
    QCOMPARE(::stat(QFile::encodeName(left).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
}

void TestJournalLines::kindTold_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("a recording's") << int(recording::JournalKind::Recording);
    QTest::newRow("a capture's") << int(recording::JournalKind::Capture);
}

// The kind is told by the header and its summary, and the counts after it
// are still found in their place.
void TestJournalLines::kindTold()
{
    QFETCH(int, kind);
    std::string header = recording::headerLine(kStart, QStringLiteral("generator"), recording::kJournalVersion,
                                               recording::JournalKind(kind));
    const std::string counts = recording::countsField({2, 0, 0});
    header.replace(header.find(";saved=") + 7, counts.size(), counts);
    QByteArray bytes = QByteArray::fromStdString(header);
    for (std::size_t i = 0; i < 5; ++i)
        bytes += QByteArray::fromStdString(recording::formatLine(sampleNumber(i)));
    const auto parsed = recording::parseHeader(std::span<const char>(bytes.constData(), std::size_t(bytes.size())));
    QVERIFY(parsed);
    QCOMPARE(int(parsed->header.kind), kind);
    QVERIFY(parsed->header.countsSound);
    QDir().mkpath(folder());
    const QString path = writeFile(QDir(folder()).filePath(QStringLiteral("k.journal")), bytes);
    const recording::JournalSummary summary = recording::summarizeJournal(path);
    QCOMPARE(int(summary.kind), kind);
    QCOMPARE(summary.rows, std::size_t(5));
    QCOMPARE(summary.unsaved, std::size_t(3));
}

QTEST_GUILESS_MAIN(TestJournalLines)
#include "tst_journal_lines.moc"
