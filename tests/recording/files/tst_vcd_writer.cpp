// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The .vcd writer on small recordings with known changes: no change, every
// line changing, a pause, the lines the recording has; the vectors' bits and
// the wires agreeing with the samples and writes at every mark; the header;
// the file written beside the target and renamed into place.
#include "recording/files/atomic_file.h"
#include "recording/files/save_by_suffix.h"
#include "recording/gap_list.h"
#include "recording/sample_source.h"
#include "recording/files/vcd_writer.h"
#include "recording/write_log.h"
#include "test_locale.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using recording::Sample;
using recording::WriteLog;
using Samples = std::vector<Sample>;
using Writes = std::vector<WriteLog::Write>;

Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(Writes)

namespace {

// A fixed date lets the header be compared byte for byte.
const QDateTime kDate(QDate(2026, 12, 17), QTime(10, 5, 42));

// A dump read back: the declarations, then per mark the levels of every name.
struct Read {
    QMap<QByteArray, QByteArray> idOf;   // name → identifier
    QMap<QByteArray, QByteArray> typeOf; // name → "wire" or "tri"
    QStringList marks;                   // "time: changed wires", in order
    // Each entry pairs a mark's time with a copy of every identifier's level after that mark's
    // changes.
    std::vector<std::pair<std::int64_t, QMap<QByteArray, char>>> states; // per mark: identifier → level
    // The last fault the reader met; empty when the dump passed all its checks.
    QString problem;
};

Read readDump(const QByteArray &text)
{
    Read read;
    const QList<QByteArray> lines = text.split('\n');
    qsizetype i = 0;
    // After this loop `i` stands on "$enddefinitions $end", so the value section starts at the
    // line after it.
    for (; i < lines.size() && lines[i] != "$enddefinitions $end"; ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        if (parts.value(0) == "$var") {
            // A declaration must read "$var type 1 id name… $end", with width 1: each vector is
            // declared bit by bit.
            if (parts.size() < 6 || parts[2] != "1" || parts.back() != "$end")
                read.problem = QStringLiteral("declaration: ") + QString::fromLatin1(lines[i]);
            // Names may hold spaces: "$var tri 1 ! status [7] $end" has seven parts, and parts 4
            // and 5 join to "status [7]".
            const QByteArray name = parts.mid(4, parts.size() - 5).join(' ');
            read.idOf[name] = parts[3];
            read.typeOf[name] = parts[1];
        }
    }
    // Only wires are listed as changed; a tri bit that shares a wire's identifier is reported
    // under that wire's name.
    QMap<QByteArray, QByteArray> wireOf; // identifier → wire name
    for (auto it = read.idOf.begin(); it != read.idOf.end(); ++it)
        if (read.typeOf[it.key()] == "wire")
            wireOf[it.value()] = it.key();
    QMap<QByteArray, char> state;
    QStringList changed;
    std::int64_t time = -1;
    // Closing a mark records its time, the sorted names of the wires changed since the previous
    // mark, and a snapshot of all levels; nothing is recorded before the first "#".
    const auto close = [&] {
        if (time < 0)
            return;
        changed.sort();
        // A mark with no wire change reads like "10001:", with no trailing space, as the expected
        // last marks are written.
        read.marks << QString::number(time) + u':' + (changed.isEmpty() ? QString() : u' ' + changed.join(u' '));
        read.states.emplace_back(time, state);
        changed.clear();
    };
    for (++i; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        // The initial $dumpvars block is read like any change, so every declared wire counts as
        // changed at mark 0.
        if (line.isEmpty() || line == "$dumpvars" || line == "$end")
            continue;
        if (line.startsWith('#')) {
            close();
            const std::int64_t next = line.mid(1).toLongLong();
            // Times must rise strictly; a repeated time is a problem too.
            if (next <= time)
                read.problem = QStringLiteral("time goes back at ") + QString::fromLatin1(line);
            time = next;
            continue;
        }
        const QByteArray id = line.mid(1);
        // A value line is one level, 0, 1 or x, followed directly by an identifier that some
        // declaration uses.
        if (!QByteArray("01x").contains(line[0]) || !std::count(read.idOf.begin(), read.idOf.end(), id)) {
            read.problem = QStringLiteral("value change: ") + QString::fromLatin1(line);
            continue;
        }
        // An unseen identifier reads as '\0', so its first level never trips this; writing the
        // level it already has does.
        if (state.value(id) == line[0])
            read.problem = QStringLiteral("a change to the same level: ") + QString::fromLatin1(line);
        state[id] = line[0];
        if (wireOf.contains(id))
            changed << QString::fromLatin1(wireOf[id]);
    }
    // The last mark has no "#" after it, so it is closed here.
    close();
    return read;
}

// The vector `name` at a mark: its bits from [0] up, as a number; -1 where one is x.
int vectorValue(const Read &read, const QMap<QByteArray, char> &state, const QByteArray &name, int bits)
{
    // Bit b adds its level shifted by b: status bits 0, 1, 2 and 7 at 1 give 0x87, 135.
    int value = 0;
    for (int bit = 0; bit < bits; ++bit) {
        // An undeclared bit reads as '?', so a missing vector gives -1 as well.
        const char level = state.value(read.idOf.value(name + " [" + QByteArray::number(bit) + ']'), '?');
        if (level != '0' && level != '1')
            return -1;
        value |= (level == '1') << bit;
    }
    return value;
}

Sample sample(std::int64_t ms, std::uint8_t status, std::int16_t data = -1)
{
    // Tests speak in milliseconds; samples are kept in microseconds.
    return {ms * 1000, 0, status, data};
}

Sample withLines(std::int64_t ms, std::uint8_t status, std::uint8_t control, std::uint32_t ack)
{
    // The flags mark the control byte and ACK count as present, which makes the writer declare
    // their wires and vector.
    return {ms * 1000, 0, status, -1, control, recording::kCarriesControl | recording::kCarriesAck, ack};
}

// Both lists are in the sorted order readDump gives changed names, and "pin15_ERROR" sorts before
// "pin2_D0", so they can be joined as they stand.
const QString kStatusWires = QStringLiteral("pin10_ACK pin11_BUSY pin12_PAPER_END pin13_SELECT pin15_ERROR");
const QString kWrittenWires = QStringLiteral("pin2_D0 pin3_D1 pin4_D2 pin5_D3 pin6_D4 pin7_D5 pin8_D6 pin9_D7");

} // namespace

class TestVcdWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void changes_data();
    void changes();
    void header();
    void savedBesideAndRenamed();
    void gapsSavedAsTheirWire();
    void readByTheirReaders();
};

void TestVcdWriter::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestVcdWriter::changes_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QStringList>("marks"); // "µs: the wires that changed there"

    const QString all = kStatusWires + u' ' + kWrittenWires;
    // The last mark lies 1 µs after the last sample: 10 ms gives 10001.
    QTest::newRow("no change")
        << Samples{sample(0, 127), sample(5, 127), sample(10, 127)} << Writes{{0, 0}}
        << QStringList{"0: " + all, "10001:"};
    // 0x87 to 0x7F flips status bits 3 to 7, all five status wires, and writes 0 to 0xFF flip all
    // eight data pins.
    QTest::newRow("every line changing")
        << Samples{sample(0, 0x87), sample(5, 0x7F)} << Writes{{0, 0x00}, {5000, 0xFF}}
        << QStringList{"0: " + all, "5000: " + all, "5001:"};
    // The write of 1 at 7300 µs moves only D0; 0x87 to 0x8F at 10 ms sets bit 3, ERROR.
    QTest::newRow("a write between samples, status after it")
        << Samples{sample(0, 0x87), sample(5, 0x87), sample(10, 0x8F)} << Writes{{0, 0}, {7300, 1}}
        << QStringList{"0: " + all, "7300: pin2_D0", "10000: pin15_ERROR", "10001:"};
    // The write of 2 moves D1 alone; after the three-second pause, ERROR drops at 5000000 and the
    // write of 3 raises D0 at 5002000.
    QTest::newRow("a pause: nothing in it, times go on after it")
        << Samples{sample(0, 0x87), sample(5, 0x8F), sample(5000, 0x87), sample(5005, 0x87)}
        << Writes{{0, 0}, {4000, 2}, {5'002'000, 3}}
        << QStringList{"0: " + all, "4000: pin3_D1", "5000: pin15_ERROR", "5000000: pin15_ERROR",
                       "5002000: pin2_D0", "5005001:"};
    // Without writes no data pins are declared; 0x87 to 0x07 clears bit 7, so only BUSY changes.
    QTest::newRow("no writes: no written lines")
        << Samples{sample(0, 0x87), sample(3, 0x07)} << Writes{}
        << QStringList{"0: " + kStatusWires, "3000: pin11_BUSY", "3001:"};
    // A data value of -1 turns all eight _in wires to x: from 0x0E at 10 ms every one of them
    // changes at 15 ms, while 0x0F to 0x0E moves only D0.
    QTest::newRow("data lines read in, unknown while outputs")
        << Samples{sample(0, 0x87, -1), sample(5, 0x87, 0x0F), sample(10, 0x87, 0x0E), sample(15, 0x87, -1)}
        << Writes{}
        << QStringList{"0: " + kStatusWires +
                           " pin2_D0_in pin3_D1_in pin4_D2_in pin5_D3_in pin6_D4_in pin7_D5_in pin8_D6_in pin9_D7_in",
                       "5000: pin2_D0_in pin3_D1_in pin4_D2_in pin5_D3_in pin6_D4_in pin7_D5_in pin8_D6_in "
                       "pin9_D7_in",
                       "10000: pin2_D0_in",
                       "15000: pin2_D0_in pin3_D1_in pin4_D2_in pin5_D3_in pin6_D4_in pin7_D5_in pin8_D6_in "
                       "pin9_D7_in",
                       "15001:"};
    // Control 0x04 to 0x05 moves STROBE; status 0xC7 sets bit 6, ACK, and drops it again at 10 ms;
    // the count stays 1 there.
    QTest::newRow("control pins and the ACK count")
        << Samples{withLines(0, 0x87, 0x04, 0), withLines(5, 0xC7, 0x05, 1), withLines(10, 0x87, 0x05, 1)}
        << Writes{}
        << QStringList{"0: pin10_ACK pin11_BUSY pin12_PAPER_END pin13_SELECT pin14_AUTOFEED pin15_ERROR pin16_INIT "
                       "pin17_SELECT_IN pin1_STROBE",
                       "5000: pin10_ACK pin1_STROBE", "10000: pin10_ACK", "10001:"};
}

void TestVcdWriter::changes()
{
    QFETCH(Samples, samples);
    QFETCH(Writes, writes);
    QFETCH(QStringList, marks);

    WriteLog log;
    for (const WriteLog::Write &write : writes)
        log.add(write.elapsedUs, write.value);
    const recording::SampleSpan source(samples);
    // The text is built in memory, so readDump checks exactly what a save would write.
    const QByteArray text = recording::vcdText(source, log, kDate);
    const Read read = readDump(text);
    QVERIFY2(read.problem.isEmpty(), qPrintable(read.problem));
    QCOMPARE(read.marks, marks);

    // At every mark, each vector and wire holds what the last sample and
    // write at or before it say.
    const recording::Columns columns = source.columns();
    // For each mark the latest sample and write at or before its time are found by searching from
    // the end, as both lists rise in time.
    for (const auto &[time, state] : read.states) {
        const auto s = std::find_if(samples.rbegin(), samples.rend(),
                                    [time](const Sample &x) { return x.elapsedUs <= time; });
        const auto w = std::find_if(writes.rbegin(), writes.rend(),
                                    [time](const WriteLog::Write &x) { return x.elapsedUs <= time; });
        const QByteArray at = "at " + QByteArray::number(qlonglong(time));
        QVERIFY2(s != samples.rend(), at.constData());
        QCOMPARE(vectorValue(read, state, "status", 8), int(s->status));
        // With 0x87 bit 7 is set, so BUSY's wire must read 0.
        QCOMPARE(state.value(read.idOf["pin11_BUSY"]), (s->status & 0x80) ? '0' : '1'); // inverted by the port
        QCOMPARE(state.value(read.idOf["pin15_ERROR"]), (s->status & 0x08) ? '1' : '0');
        if (!writes.empty()) {
            QVERIFY2(w != writes.rend(), at.constData());
            QCOMPARE(vectorValue(read, state, "data_written", 8), int(w->value));
            for (int bit = 0; bit < 8; ++bit)
                QCOMPARE(state.value(read.idOf["pin" + QByteArray::number(bit + 2) + "_D" + QByteArray::number(bit)]),
                         (w->value >> bit) & 1 ? '1' : '0');
        } else {
            // Without writes the data pins are left undeclared.
            QVERIFY(!read.idOf.contains("pin2_D0"));
        }
        // data_read is declared exactly when the samples carry a data byte.
        QCOMPARE(read.idOf.contains("data_read [0]"), columns.dataByte);
        if (columns.dataByte)
            QCOMPARE(vectorValue(read, state, "data_read", 8), int(s->data));
        QCOMPARE(read.idOf.contains("ACK_count [0]"), columns.ackCount);
        if (columns.ackCount)
            QCOMPARE(vectorValue(read, state, "ACK_count", 32), int(s->ackPulses));
    }
}

void TestVcdWriter::header()
{
    const Samples samples{sample(0, 127)};
    WriteLog log;
    log.add(0, 0);
    const QByteArray text = recording::vcdText(recording::SampleSpan(samples), log, kDate);
    // Everything before the first $scope is the header: date, version and time unit.
    const QByteArray head = text.left(text.indexOf("$scope"));
    QCOMPARE(head, QByteArray("$date\n\t2026-12-17 10:05:42\n$end\n$version\n\tVelkan " VELKAN_VERSION
                              "\n$end\n$timescale 1us $end\n"));
    // Lines are wires, the vectors' bits "tri" nets; identifiers unique per signal of its own.
    const Read read = readDump(text);
    QCOMPARE(read.typeOf["pin15_ERROR"], QByteArray("wire"));
    QCOMPARE(read.typeOf["status [7]"], QByteArray("tri"));
    // One identifier serves both, so a reader sees the same signal under both names.
    QCOMPARE(read.idOf["status [3]"], read.idOf["pin15_ERROR"]); // the bit is the pin's signal
    QVERIFY(read.idOf["status [7]"] != read.idOf["pin11_BUSY"]);  // BUSY's pin is the bit inverted
    QCOMPARE(read.idOf["data_written [0]"], read.idOf["pin2_D0"]);
    // The highest bit first: GTKWave groups the bits into a bus in the order declared.
    QVERIFY(text.indexOf(" status [7] ") < text.indexOf(" status [0] "));
    QVERIFY(text.indexOf(" data_written [7] ") < text.indexOf(" data_written [0] "));
    for (const QByteArray &id : read.idOf)
        QVERIFY2(!id.contains('#') && !id.contains('$'), id.constData());
}

// A recording's late readings reach its .vcd as the wire "gap", 1 from the
// last reading before each gap to the first one after it.
void TestVcdWriter::gapsSavedAsTheirWire()
{
    QTemporaryDir dir;
    const Samples samples{sample(0, 127), sample(5, 127), sample(60, 135), sample(65, 135)};
    recording::GapList gaps;
    // The gap runs from the sample at 5 ms to the one at 60 ms, in µs.
    gaps.add({5'000, 60'000});
    const QString with = dir.filePath(QStringLiteral("mit.vcd"));
    recording::saveBySuffix(with, recording::SampleSpan(samples), WriteLog{}, nullptr, &gaps);
    QFile file(with);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Read read = readDump(file.readAll());
    QVERIFY(read.idOf.contains("gap"));
    // Status stays 127 at 5 ms, so the gap alone changes there; at 60 ms 135 also raises ERROR,
    // hence only the start of that mark is matched.
    QVERIFY2(read.marks.contains(QStringLiteral("5000: gap")), qPrintable(read.marks.join(u'|')));
    const bool endMarked = std::any_of(read.marks.begin(), read.marks.end(), [](const QString &mark) {
        return mark.startsWith(QStringLiteral("60000: gap "));
    });
    QVERIFY2(endMarked, qPrintable(read.marks.join(u'|')));

    const QString without = dir.filePath(QStringLiteral("ohne.vcd"));
    // Saved without gaps, the file declares no gap wire.
    recording::saveBySuffix(without, recording::SampleSpan(samples), WriteLog{});
    QFile plain(without);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QVERIFY(!readDump(plain.readAll()).idOf.contains("gap"));
}

void TestVcdWriter::savedBesideAndRenamed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aufzeichnung.vcd"));
    // A file already at the target must be replaced by the new dump.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const Samples samples{sample(0, 127), sample(5, 135)};
    WriteLog log;
    log.add(0, 9);
    recording::saveVcd(path, recording::SampleSpan(samples), log, kDate);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), recording::vcdText(recording::SampleSpan(samples), log, kDate));
    // Only the target is left in the folder: no temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"aufzeichnung.vcd"});

    // A folder that is not there: the error says so, nothing is left behind.
    const QString missing = dir.filePath(QStringLiteral("fehlt/a.vcd"));
    // A missing folder makes the save throw SaveError instead of returning.
    QVERIFY_THROWS_EXCEPTION(recording::SaveError,
                             recording::saveVcd(missing, recording::SampleSpan(samples), log, kDate));
}

void TestVcdWriter::readByTheirReaders()
{
    // "Rauf " at 5 ms on a loopback plug: 1 … 255, then the 0 of its end,
    // read back every 5 ms, with a pause in the middle.
    Samples samples;
    WriteLog log;
    log.add(0, 0);
    QStringList expected{QStringLiteral("0")};
    std::int64_t us = 0;
    for (int value = 1; value <= 256; ++value) {
        // Each step is 5000 µs plus 0 to 222 µs.
        us += 5000 + (value % 7) * 37; // the timer's jitter
        if (value == 128)
            us += 3'000'000; // a pause of three seconds
        log.add(us, std::uint8_t(value % 256));
        expected << QString::number(value % 256);
        // Each sample comes 1 ms after its write, with ERROR following the value's lowest bit: odd
        // values give 0x8F.
        samples.push_back(sample(us / 1000 + 1, std::uint8_t(0x87 | ((value & 1) << 3))));
    }
    // A first sample at 0 makes the samples start at the same time as the first write.
    samples.insert(samples.begin(), sample(0, 0x87));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rauf.vcd"));
    recording::saveVcd(path, recording::SampleSpan(samples), log, kDate);

    QProcess check;
    // The script named by VELKAN_CHECK_VCD gets the file and the expected written values: 0, then
    // 1 to 255, then 0 for 256.
    check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELKAN_CHECK_VCD), path, expected.join(u',')});
    QVERIFY(check.waitForFinished(300'000));
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             check.readAllStandardError().constData());
}

QTEST_GUILESS_MAIN(TestVcdWriter)
#include "tst_vcd_writer.moc"
