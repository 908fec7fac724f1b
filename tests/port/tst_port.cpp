// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port room: the simulated register, PortOut/PortIn dispatch, the trace
// decorator's lines, the ppdev backend's open failures and the choice at start.
// None of it needs a parallel port: the ppdev cases use missing paths, /dev/null,
// plain files and folders, which every Linux machine has.
#include "os/error_text.h"
#include "port/port.h"
#include "port/control_lines.h"
#include "port/port_choice.h"
#include "port/loopback_port.h"
#include "port/ppdev_port.h"
#include "port/simulated_port.h"
#include "port/status_lines.h"
#include "port/tracing_port.h"
#include "recording_port.h"
#include "test_locale.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// Registers the enum with Qt's meta-type system, which QTest::addColumn<port::OpenFailure> and
// QFETCH need for the failure columns in the ppdev and classification rows.
Q_DECLARE_METATYPE(port::OpenFailure)

namespace {

// A trace sink in a temporary file, read back through a second handle while
// the sink is still open, so only flushed lines are seen.
class TraceFile {
public:
    // m_dir is declared before m_path and m_sink, so it is built first and filePath has a folder
    // to name. The sink is nullptr when fopen fails, which is why every test checks sink() before
    // using it.
    TraceFile() : m_path(m_dir.filePath(QStringLiteral("trace"))),
                  m_sink(std::fopen(QFile::encodeName(m_path).constData(), "w")) {}
    // Copying is deleted because two copies would each fclose the same FILE in their destructors.
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;
    // The body runs before the members are destroyed, so the sink is closed before the
    // QTemporaryDir removes its folder.
    ~TraceFile()
    {
        if (m_sink)
            std::fclose(m_sink);
    }

    [[nodiscard]] std::FILE *sink() const { return m_sink; }
    // Opens the file anew on each call, so the result holds only the bytes the sink has already
    // flushed. It returns an empty list when the file cannot be opened. SkipEmptyParts drops the
    // empty piece after the final newline.
    [[nodiscard]] QStringList lines() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::FILE *m_sink;
};

// A parsed trace line. An empty operation means the line did not match, and time is then left at
// -1.
struct TraceLine {
    double time = -1;
    QString operation;
    int port = 0;
    long long value = 0;
};

// Parses "0.001234 PortOut 888 0"; an empty operation when the line has another form.
TraceLine parseTraceLine(const QString &line)
{
    // Built once and reused by every call. It requires exactly six decimals in the time and allows
    // a minus sign only on the value.
    static const QRegularExpression form(
        QStringLiteral("^(\\d+\\.\\d{6}) (PortOut|PortIn) (\\d+) (-?\\d+)$"));
    const QRegularExpressionMatch match = form.match(line);
    // The returned default has an empty operation, and callers check for that to reject a
    // malformed line.
    if (!match.hasMatch())
        return {};
    // toInt and toLongLong cannot fail here, because the pattern has already limited those
    // captures to digits.
    return {match.captured(1).toDouble(), match.captured(2), match.captured(3).toInt(),
            match.captured(4).toLongLong()};
}

// A pipe with blocking ends, as a shell makes for "velkan --trace | reader";
// the test plays the reader, or closes the read end to play one that went away.
class Pipe {
public:
    // pipe() makes both ends blocking. If it fails, m_readEnd stays -1 and m_sink stays null, so
    // ok() reports false. The write end is wrapped in a FILE so TracingPort can write to it the
    // way it writes to any stdio sink.
    Pipe()
    {
        std::array<int, 2> ends{-1, -1};
        if (::pipe(ends.data()) == 0) {
            m_readEnd = ends[0];
            m_sink = ::fdopen(ends[1], "w");
        }
    }
    // Copying is deleted so that no second object closes the same descriptor or FILE.
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    ~Pipe()
    {
        closeReadEnd();
        if (m_sink)
            std::fclose(m_sink);
    }

    // Both ends are needed: the read end for drain() and the sink for the tracer.
    [[nodiscard]] bool ok() const { return m_readEnd >= 0 && m_sink; }
    [[nodiscard]] std::FILE *sink() const { return m_sink; }
    // Returns the write end's status flags, such as O_NONBLOCK. The tests compare them before and
    // after tracing to show that the tracer leaves the descriptor's mode as it found it.
    [[nodiscard]] int writeFlags() const { return ::fcntl(::fileno(m_sink), F_GETFL); }
    // Resetting to -1 makes a second call, including the one from the destructor, do nothing.
    void closeReadEnd()
    {
        if (m_readEnd >= 0)
            ::close(m_readEnd);
        m_readEnd = -1;
    }
    // Reads what the pipe holds now, without waiting for more.
    [[nodiscard]] QStringList drain()
    {
        // The loop polls with a zero timeout and reads 4096-byte chunks while data is ready. It
        // stops at EOF or on an error (n <= 0).
        QByteArray bytes;
        pollfd readable{m_readEnd, POLLIN, 0};
        std::array<char, 4096> chunk{};
        while (::poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN)) {
            const ssize_t n = ::read(m_readEnd, chunk.data(), chunk.size());
            if (n <= 0)
                break;
            bytes.append(chunk.data(), n);
        }
        // Bytes after the last newline are kept for the next call. For example, "a\nb" returns
        // ["a"] and leaves "b" in m_partial. When there is no newline at all, lastIndexOf returns
        // -1, end is 0 and nothing is taken.
        m_partial += bytes;
        const qsizetype end = m_partial.lastIndexOf('\n') + 1;
        QStringList lines = QString::fromUtf8(m_partial.left(end)).split(u'\n', Qt::SkipEmptyParts);
        m_partial.remove(0, end);
        return lines;
    }

private:
    // -1 means the read end is closed or was never opened.
    int m_readEnd = -1;
    std::FILE *m_sink = nullptr;
    // Holds an unfinished line between drain() calls, so callers only ever see whole lines.
    QByteArray m_partial;
};

// Ignores SIGPIPE for the test's lifetime, as the program does from its start.
class IgnoredSigpipe {
public:
    // std::signal returns the previous disposition, and the destructor puts it back. While SIGPIPE
    // is ignored, a write to a pipe with no reader fails with EPIPE instead of ending the test
    // process.
    IgnoredSigpipe() { m_old = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoredSigpipe() { std::signal(SIGPIPE, m_old); }
    IgnoredSigpipe(const IgnoredSigpipe &) = delete;
    IgnoredSigpipe &operator=(const IgnoredSigpipe &) = delete;

private:
    // Starts as SIG_DFL. The constructor overwrites it with whatever handler was installed before.
    void (*m_old)(int) = SIG_DFL;
};

// Names the kinds of path that ppdevOpenFailure builds, one for each data row.
enum class PathKind { Missing, BelowAFile, DevNull, RegularFile, Folder, UnreadableFile };

} // namespace

// Registers PathKind so it can serve as a data column.
Q_DECLARE_METATYPE(PathKind)

class TestPort : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void simulatedRegister_data();
    void simulatedRegister();
    void dispatchFollowsInstalledBackend();
    void dataWritesWatched();

    void statusDecoding_data();
    void statusDecoding();
    void simulatedStatusIsUnplugged();
    void loopbackWiring_data();
    void loopbackWiring();

    void traceLines_data();
    void traceLines();
    void traceWritesEveryCallInOrder();
    void traceShowsStatusReads();
    void traceNobodyReadsHoldsNothingUp();
    void traceWithoutReaderStopsOnlyTheTrace();
    void resetFromSignal_data();
    void resetFromSignal();

    void ppdevOpenFailure_data();
    void ppdevOpenFailure();
    void errorClassification_data();
    void errorClassification();
    void errorTexts_data();
    void errorTexts();

    void chooseSimulated();
    void chooseLoopback();
    void chooseAuto_data();
    void chooseAuto();
    void chooseDevice_data();
    void chooseDevice();
};

// Fails the whole test case, with the reported text, when testLocaleProblem returns anything
// non-empty.
void TestPort::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Each row is a sequence of data-register writes and the value expected on the read that follows.
// Only the low byte is kept: 999 - 3*256 = 231, 256 gives 0, and -5 in two's complement gives 0xFB
// = 251.
void TestPort::simulatedRegister_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << QList<int>{200, 0} << 0;
    QTest::newRow("all lines") << QList<int>{255} << 255;
    QTest::newRow("256 keeps the low byte 0") << QList<int>{7, 256} << 0;
    QTest::newRow("999 keeps 231") << QList<int>{999} << 231;
    QTest::newRow("-5 keeps 251") << QList<int>{-5} << 251;
    QTest::newRow("equal value written again") << QList<int>{42, 42} << 42;
    QTest::newRow("last write wins") << QList<int>{255, 3} << 3;
}

void TestPort::simulatedRegister()
{
    QFETCH(QList<int>, writes);
    QFETCH(int, expected);

    // A fresh simulated register reads 0 before any write.
    port::SimulatedPort simulated;
    QCOMPARE(simulated.in(port::kDataRegister), 0);
    for (const int value : writes)
        simulated.out(port::kDataRegister, value);
    QCOMPARE(simulated.in(port::kDataRegister), expected);
    QCOMPARE(simulated.in(port::kDataRegister), expected); // reading leaves the register alone
}

// Pin levels as a text, in the order of the lines' bits: "15:1 13:0 ..." (1 high).
static QString levels(std::uint8_t status)
{
    QStringList parts;
    for (const port::StatusLine &line : port::kStatusLines)
        parts << QStringLiteral("%1:%2").arg(line.pin).arg(port::pinHigh(status, line) ? 1 : 0);
    return parts.join(u' ');
}

// Status 127 is 0x7F: bits 3 to 6 are set and bit 7 is clear. BUSY on pin 11 is read inverted, so
// a clear bit 7 means pin 11 is high, and all five pins are high. Status 135 is 0x87: bits 3 to 6
// are clear and bit 7 is set, so every pin is low.
void TestPort::statusDecoding_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pins");

    QTest::newRow("127: nothing plugged in, all high") << 127 << "15:1 13:1 12:1 10:1 11:1";
    QTest::newRow("135: all low, BUSY bit set") << 135 << "15:0 13:0 12:0 10:0 11:0";
    QTest::newRow("0: all low but BUSY, inverted") << 0 << "15:0 13:0 12:0 10:0 11:1";
    QTest::newRow("255: all high but BUSY") << 255 << "15:1 13:1 12:1 10:1 11:0";
    QTest::newRow("bit 3 is pin 15 ERROR") << (7 | 0x08 | 0x80) << "15:1 13:0 12:0 10:0 11:0";
    QTest::newRow("bit 4 is pin 13 SELECT") << (0x10 | 0x80) << "15:0 13:1 12:0 10:0 11:0";
    QTest::newRow("bit 5 is pin 12 PAPER END") << (0x20 | 0x80) << "15:0 13:0 12:1 10:0 11:0";
    QTest::newRow("bit 6 is pin 10 ACK") << (0x40 | 0x80) << "15:0 13:0 12:0 10:1 11:0";
    QTest::newRow("low three bits carry no line") << 0x87 << "15:0 13:0 12:0 10:0 11:0";
}

void TestPort::statusDecoding()
{
    QFETCH(int, status);
    QFETCH(QString, pins);

    QCOMPARE(levels(static_cast<std::uint8_t>(status)), pins);
    // The array's size comes from port::kStatusLines at compile time, so there is one level for
    // each line.
    std::array<bool, port::kStatusLines.size()> high{};
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = port::pinHigh(static_cast<std::uint8_t>(status), port::kStatusLines[i]);
    // The reverse direction: statusFor rebuilds the byte from the levels and sets the low three
    // bits, which carry no line. Row 0 therefore rebuilds to 7, and row 0x87 comes back unchanged.
    QCOMPARE(port::statusFor(high), static_cast<std::uint8_t>(status | 0b111));
}

// Whatever is on the data lines, the simulated status register reads 127, which decodes as every
// pin high, while the data register keeps the written value.
void TestPort::simulatedStatusIsUnplugged()
{
    port::SimulatedPort simulated;
    for (const int value : {0, 255, 31}) {
        simulated.out(port::kDataRegister, value);
        QCOMPARE(simulated.in(port::kStatusRegister), 127);
        QCOMPARE(simulated.in(port::kDataRegister), value);
    }
}

// The expected status is 0x07, plus one bit for each wired pin that is high, plus bit 7 unless pin
// 11 is high. Writing 1 raises pin 15 (bit 3), giving 0x80|0x08|0x07 = 143. Writing 16 raises pin
// 11, which clears bit 7, giving 7.
void TestPort::loopbackWiring_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("pins");
    QTest::addColumn<int>("status");

    QTest::newRow("0: all low") << 0 << "15:0 13:0 12:0 10:0 11:0" << 135;
    QTest::newRow("pin 2 to pin 15") << 1 << "15:1 13:0 12:0 10:0 11:0" << 143;
    QTest::newRow("pin 3 to pin 13") << 2 << "15:0 13:1 12:0 10:0 11:0" << 151;
    QTest::newRow("pin 4 to pin 12") << 4 << "15:0 13:0 12:1 10:0 11:0" << 167;
    QTest::newRow("pin 5 to pin 10") << 8 << "15:0 13:0 12:0 10:1 11:0" << 199;
    QTest::newRow("pin 6 to pin 11, read inverted") << 16 << "15:0 13:0 12:0 10:0 11:1" << 7;
    QTest::newRow("31: all high") << 31 << "15:1 13:1 12:1 10:1 11:1" << 127;
    QTest::newRow("pins 7 to 9 are not wired") << 0xE0 << "15:0 13:0 12:0 10:0 11:0" << 135;
    QTest::newRow("256 keeps the low byte") << 256 << "15:0 13:0 12:0 10:0 11:0" << 135;
    QTest::newRow("255") << 255 << "15:1 13:1 12:1 10:1 11:1" << 127;
}

void TestPort::loopbackWiring()
{
    QFETCH(int, written);
    QFETCH(QString, pins);
    QFETCH(int, status);

    port::LoopbackPort loopback;
    loopback.out(port::kDataRegister, written);
    // Only the low byte is latched: 256 reads back as 0, and the status then decodes as all pins
    // low.
    QCOMPARE(loopback.in(port::kDataRegister), written & 0xFF);
    QCOMPARE(loopback.in(port::kStatusRegister), status);
    QCOMPARE(levels(loopback.in(port::kStatusRegister)), pins);
}

// Each DataWriteWatch stays live for its scope. Every successful write to the data register calls
// all live watches with the latched low byte and one shared time point. A write that throws, or a
// write to another register, calls none of them.
void TestPort::dataWritesWatched()
{
    RecordingPort recording;
    // PortOut and PortIn go to the recording backend for as long as this object lives.
    const port::ScopedBackend installed(recording);
    struct Seen {
        std::uint8_t value;
        port::DataWriteClock::time_point at;
    };
    std::vector<Seen> first;
    std::vector<Seen> second;
    const auto before = port::DataWriteClock::now();
    {
        const port::DataWriteWatch watch([&first](std::uint8_t value, port::DataWriteClock::time_point at) {
            first.push_back({value, at});
        });
        // 300 - 256 = 44, which is what the first watch receives.
        PortOut(port::kDataRegister, 300); // the latch's low 8 bits
        {
            const port::DataWriteWatch also([&second](std::uint8_t value, port::DataWriteClock::time_point at) {
                second.push_back({value, at});
            });
            PortOut(port::kControlRegister, 4); // not the data register
            // While writes fail, the recording backend throws port::PortError, so this data write
            // reaches no watch.
            recording.setFailingWrites(true);
            QVERIFY_THROWS_EXCEPTION(port::PortError, PortOut(port::kDataRegister, 7)); // never reached the lines
            recording.setFailingWrites(false);
            PortOut(port::kDataRegister, 255);
        }
        PortOut(port::kDataRegister, 0);
    }
    PortOut(port::kDataRegister, 1); // no watch any more
    const auto after = port::DataWriteClock::now();

    QCOMPARE(first.size(), std::size_t(3));
    QCOMPARE(first[0].value, 44);
    QCOMPARE(first[1].value, 255);
    QCOMPARE(first[2].value, 0);
    QCOMPARE(second.size(), std::size_t(1));
    QCOMPARE(second[0].value, 255);
    // Both watches see the 255 write, and they get the same time point for it instead of reading
    // the clock once each.
    QVERIFY(second[0].at == first[1].at); // one moment per write
    QVERIFY(before <= first[0].at && first[0].at <= first[1].at && first[1].at <= first[2].at &&
            first[2].at <= after);
}

// ScopedBackend objects nest like a stack. The inner one takes over dispatch until its scope ends,
// and then the outer one is current again.
void TestPort::dispatchFollowsInstalledBackend()
{
    RecordingPort outer;
    RecordingPort inner;
    {
        const port::ScopedBackend installedOuter(outer);
        PortOut(port::kDataRegister, 5);
        {
            const port::ScopedBackend installedInner(inner);
            // The recording backend logs the value as given, 999, and reads back its low byte,
            // 231, as the inner call list shows.
            PortOut(port::kDataRegister, 999);
            QCOMPARE(PortIn(port::kDataRegister), 231);
        }
        QCOMPARE(PortIn(port::kDataRegister), 5);
    }
    const QList<RecordingPort::Call> outerCalls{{RecordingPort::Operation::Out, 888, 5},
                                                {RecordingPort::Operation::In, 888, 5}};
    const QList<RecordingPort::Call> innerCalls{{RecordingPort::Operation::Out, 888, 999},
                                                {RecordingPort::Operation::In, 888, 231}};
    QCOMPARE(outer.calls(), outerCalls);
    QCOMPARE(inner.calls(), innerCalls);

    // With both scopes gone the built-in simulated register is back, and the
    // recording ports see nothing more.
    PortOut(port::kDataRegister, 17);
    QCOMPARE(PortIn(port::kDataRegister), 17);
    // Each recording port still holds only its own two calls, so the writes of 17 went to neither
    // of them.
    QCOMPARE(outer.calls().size(), 2);
    QCOMPARE(inner.calls().size(), 2);
}

// Each row gives a written value and the byte read back. The trace shows the written value
// unmasked, so -5 appears as -5 on the PortOut line and 251 on the PortIn line.
void TestPort::traceLines_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byte");

    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("all lines") << 255 << 255;
    QTest::newRow("256") << 256 << 0;
    QTest::newRow("999") << 999 << 231;
    QTest::newRow("-5") << -5 << 251;
}

void TestPort::traceLines()
{
    QFETCH(int, value);
    QFETCH(int, byte);

    TraceFile trace;
    QVERIFY(trace.sink());
    RecordingPort inner;
    // Trace times count from the start passed in here, and each line goes to the given sink.
    port::TracingPort tracing(inner, trace.sink(), port::TracingPort::Clock::now());

    tracing.out(port::kDataRegister, value);
    QCOMPARE(tracing.in(port::kDataRegister), byte);

    // The value reaches the inner backend unchanged; the register keeps its low byte.
    const QList<RecordingPort::Call> calls{{RecordingPort::Operation::Out, 888, value},
                                           {RecordingPort::Operation::In, 888, byte}};
    QCOMPARE(inner.calls(), calls);

    const QStringList lines = trace.lines();
    QCOMPARE(lines.size(), 2);
    // A PortOut line may be negative because it shows the value as written. A PortIn line shows
    // the byte that was read, so it never carries a sign.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d{6} PortOut 888 -?\\d+$"))
                 .match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d{6} PortIn 888 \\d+$"))
                 .match(lines[1]).hasMatch(),
             qPrintable(lines[1]));
    QCOMPARE(parseTraceLine(lines[0]).value, value);
    QCOMPARE(parseTraceLine(lines[1]).value, byte);
}

void TestPort::traceWritesEveryCallInOrder()
{
    TraceFile trace;
    QVERIFY(trace.sink());
    port::SimulatedPort inner;
    port::TracingPort tracing(inner, trace.sink(), port::TracingPort::Clock::now());

    // The repeated 5s and 255s check that a call is traced even when its value matches the one
    // before it.
    const QList<int> values{5, 5, 0, 255, 255};
    for (const int value : values) {
        tracing.out(port::kDataRegister, value);
        (void)tracing.in(port::kDataRegister);
    }

    const QStringList lines = trace.lines();
    // The loop makes one out and one in per value, so there are twice as many lines as values.
    QCOMPARE(lines.size(), 2 * values.size());
    double previous = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TraceLine line = parseTraceLine(lines[i]);
        QVERIFY2(!line.operation.isEmpty(), qPrintable(lines[i]));
        QCOMPARE(line.operation, i % 2 == 0 ? QStringLiteral("PortOut") : QStringLiteral("PortIn"));
        QCOMPARE(line.port, 888);
        QCOMPARE(line.value, values[i / 2]); // equal values are traced again
        // Times never go backwards. They start from 0 because previous starts at 0.
        QVERIFY2(line.time >= previous, qPrintable(lines[i]));
        previous = line.time;
    }
    // Times count from the start given, not from some far epoch.
    QVERIFY2(previous < 60, qPrintable(lines.last()));
}

// The tracer is installed as the backend here, so the free PortOut and PortIn calls pass through
// it, and a status read is traced on port 889.
void TestPort::traceShowsStatusReads()
{
    TraceFile trace;
    QVERIFY(trace.sink());
    port::LoopbackPort inner;
    port::TracingPort tracing(inner, trace.sink(), port::TracingPort::Clock::now());
    const port::ScopedBackend installed(tracing);

    PortOut(port::kDataRegister, 1);
    // On the loopback plug, data bit 0 drives pin 15, giving status 143 as in loopbackWiring.
    QCOMPARE(PortIn(port::kStatusRegister), 143);

    const QStringList lines = trace.lines();
    QCOMPARE(lines.size(), 2);
    const TraceLine read = parseTraceLine(lines[1]);
    QCOMPARE(read.operation, QStringLiteral("PortIn"));
    QCOMPARE(read.port, 889);
    QCOMPARE(read.value, 143);
}

// A reader that reads nothing: the calls go on at once, the waiting lines stay
// within the buffer, and once the reader reads it gets the first lines and the
// newest ones; standard error says how many lay between.
void TestPort::traceNobodyReadsHoldsNothingUp()
{
    Pipe pipe;
    QVERIFY(pipe.ok());
    // These are the write end's flags before any tracing. They are compared again both while the
    // tracer lives and after it is destroyed.
    const int flagsBefore = pipe.writeFlags();
    TraceFile errors;
    QVERIFY(errors.sink());
    RecordingPort inner;
    constexpr int kCalls = 20000; // about 900 KiB of lines, many times pipe and buffer
    QStringList received;
    {
        // The second sink receives the tracer's own messages, so the single drop notice can be
        // read back from the errors file.
        port::TracingPort tracing(inner, pipe.sink(), port::TracingPort::Clock::now(),
                                  errors.sink());
        for (int i = 0; i < kCalls; ++i) {
            tracing.out(port::kDataRegister, i % 256);
            (void)tracing.in(port::kDataRegister);
            // Checked after every pair of calls, so the waiting lines never exceed kBufferLimit at
            // any point, even while the pipe is full.
            QVERIFY(tracing.waiting() <= port::TracingPort::kBufferLimit);
        }
        QCOMPARE(inner.calls().size(), 2 * kCalls);
        QCOMPARE(pipe.writeFlags(), flagsBefore); // the pipe is left blocking for others
        QVERIFY(errors.lines().isEmpty()); // nothing to say while the reader is behind

        // The first drain empties whatever the pipe already holds. Only after that does the
        // following write have room to push the waiting lines out.
        received = pipe.drain();
        tracing.out(port::kDataRegister, 0); // the next call brings the waiting lines out
        received += pipe.drain();
    }
    QCOMPARE(pipe.writeFlags(), flagsBefore);

    // Whole lines only, in order, from the first call to the last.
    QVERIFY(received.size() > 100);
    double previous = 0;
    for (const QString &line : std::as_const(received)) {
        const TraceLine parsed = parseTraceLine(line);
        QVERIFY2(!parsed.operation.isEmpty(), qPrintable(line));
        QVERIFY2(parsed.time >= previous, qPrintable(line));
        previous = parsed.time;
    }
    // The first line is the trace of the first call, out(0) with i = 0.
    QCOMPARE(parseTraceLine(received.first()).value, 0);
    QCOMPARE(received.last().section(u' ', 1), QStringLiteral("PortOut 888 0"));
    // The next-to-last line is the final read: (20000 - 1) % 256 = 19999 - 78*256 = 31.
    QCOMPARE(parseTraceLine(received[received.size() - 2]).value, (kCalls - 1) % 256);

    const QStringList messages = errors.lines();
    QCOMPARE(messages.size(), 1);
    static const QRegularExpression dropped(QStringLiteral("^velkan: Trace: (\\d+) Zeilen verworfen"));
    const QRegularExpressionMatch match = dropped.match(messages.first());
    QVERIFY2(match.hasMatch(), qPrintable(messages.first()));
    // Every line is either received or counted as dropped. That makes 2*20000 lines from the loop,
    // plus 1 for the extra out, totalling 40001.
    QCOMPARE(match.captured(1).toInt() + received.size(), 2 * kCalls + 1);
}

// A reader that went away (as "| head -n 300" does) ends the trace with one
// line on standard error; every call still reaches the port.
void TestPort::traceWithoutReaderStopsOnlyTheTrace()
{
    // Without this, the writes after closeReadEnd() would raise SIGPIPE, which by default ends the
    // process.
    const IgnoredSigpipe ignored;
    Pipe pipe;
    QVERIFY(pipe.ok());
    TraceFile errors;
    QVERIFY(errors.sink());
    RecordingPort inner;
    port::TracingPort tracing(inner, pipe.sink(), port::TracingPort::Clock::now(), errors.sink());
    tracing.out(port::kDataRegister, 5);
    // One line arrives before the reader goes away, which shows the trace was working.
    QCOMPARE(pipe.drain().size(), 1);

    // From now on the tracer's writes to the pipe fail with EPIPE.
    pipe.closeReadEnd();
    const QList<int> values{7, 255, 0};
    for (const int value : values) {
        tracing.out(port::kDataRegister, value);
        QCOMPARE(tracing.in(port::kDataRegister), value);
    }
    // All four writes reached the port, including the three made after the trace stopped.
    QCOMPARE(inner.writes(), (QList<std::int32_t>{5, 7, 255, 0}));
    const QStringList messages = errors.lines();
    // Exactly one message, even though six calls were made after the reader left.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("velkan: Trace beendet")),
             qPrintable(messages.first()));
}

// The trace's start is moved back by traceAge seconds, so the reset's time lands near that age.
// The hour-long row checks that a large time is still written with exactly six decimals.
void TestPort::resetFromSignal_data()
{
    // backend installed, traced, seconds since the trace's start
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("traced");
    QTest::addColumn<double>("traceAge");
    QTest::newRow("simulated register") << "sim" << false << 0.0;
    QTest::newRow("loopback plug") << "loopback" << false << 0.0;
    QTest::newRow("trace just started") << "sim" << true << 0.0;
    QTest::newRow("trace of an hour, a fraction past the second") << "sim" << true << 3600.0000235;
    QTest::newRow("trace over the loopback plug") << "loopback" << true << 7.5;
}

// A crash's reset, made through the installed backend as the signal handler
// makes it: the register is 0 and, when traced, the trace ends with its write
// in the trace's own form and time, after every line written before.
void TestPort::resetFromSignal()
{
    QFETCH(QString, backend);
    QFETCH(bool, traced);
    QFETCH(double, traceAge);
    port::SimulatedPort simulated;
    port::LoopbackPort loopback;
    // The named backend receives the calls either directly or through the tracer, depending on the
    // row.
    port::Backend &inner = backend == u"sim" ? static_cast<port::Backend &>(simulated) : loopback;
    TraceFile trace;
    QVERIFY(trace.sink());
    // Converting a duration<double> needs duration_cast, because the clock's own duration type is
    // integral.
    const auto start = port::TracingPort::Clock::now() -
                       std::chrono::duration_cast<port::TracingPort::Clock::duration>(
                           std::chrono::duration<double>(traceAge));
    port::TracingPort tracing(inner, trace.sink(), start);
    // With traced false, the tracer is built but never used, so the trace stays empty.
    const port::ScopedBackend installed(traced ? static_cast<port::Backend &>(tracing) : inner);

    PortOut(port::kDataRegister, 165);
    QCOMPARE(PortIn(port::kDataRegister), 165);
    // The reset writes 0 through whatever backend is installed, so a traced reset appears as its
    // own PortOut line.
    port::resetFromSignal();
    // Reading inner directly bypasses the tracer, so this check adds no fourth trace line.
    QCOMPARE(inner.in(port::kDataRegister), 0);
    if (!traced)
        return;
    // Taken after the reset, this is an upper bound for its trace time. The 1e-6 allowance covers
    // rounding to six decimals.
    const double resetAt = std::chrono::duration<double>(port::TracingPort::Clock::now() - start).count();
    const QStringList lines = trace.lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(parseTraceLine(lines[1]).operation, QStringLiteral("PortIn"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d{6} PortOut 888 0$")).match(lines[2]).hasMatch(),
             qPrintable(lines[2]));
    const TraceLine reset = parseTraceLine(lines[2]);
    QVERIFY2(reset.time >= parseTraceLine(lines[1]).time && reset.time <= resetAt + 1e-6,
             qPrintable(lines.join(u'|')));
}

void TestPort::ppdevOpenFailure_data()
{
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<port::OpenFailure>("failure");

    QTest::newRow("missing path") << PathKind::Missing << port::OpenFailure::NoSuchDevice;
    QTest::newRow("path below a regular file") << PathKind::BelowAFile
                                               << port::OpenFailure::NoSuchDevice;
    QTest::newRow("/dev/null") << PathKind::DevNull << port::OpenFailure::NotAParallelPort;
    QTest::newRow("regular file") << PathKind::RegularFile << port::OpenFailure::NotAParallelPort;
    QTest::newRow("folder") << PathKind::Folder << port::OpenFailure::NotAParallelPort;
    QTest::newRow("unreadable file") << PathKind::UnreadableFile
                                     << port::OpenFailure::PermissionDenied;
}

// One plain file is written first. It serves as the regular-file path, as the parent of the
// below-a-file path and, once its mode is cleared, as the unreadable file.
void TestPort::ppdevOpenFailure()
{
    QFETCH(PathKind, kind);
    QFETCH(port::OpenFailure, failure);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("file"));
    {
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a port\n");
    }

    QString path;
    switch (kind) {
    case PathKind::Missing:
        path = dir.filePath(QStringLiteral("parport9"));
        break;
    case PathKind::BelowAFile:
        path = file + QStringLiteral("/parport0");
        break;
    case PathKind::DevNull:
        path = QStringLiteral("/dev/null");
        break;
    case PathKind::RegularFile:
        path = file;
        break;
    case PathKind::Folder:
        path = dir.path();
        break;
    case PathKind::UnreadableFile:
        if (::geteuid() == 0)
            QSKIP("root opens any file whatever its mode");
        // An empty permission set clears every mode bit, so opening the file fails for any user
        // except root.
        QVERIFY(QFile::setPermissions(file, QFile::Permissions()));
        path = file;
        break;
    }

    // On failure the result holds no port, a failure class and a non-zero errno.
    const port::PpdevPort::OpenResult result = port::PpdevPort::open(path.toStdString());
    QVERIFY(!result.port);
    QCOMPARE(result.failure, failure);
    QVERIFY(result.error != 0);
}

// The same errno can be classified differently depending on the step where it arose. In these rows
// only ENXIO differs: NoSuchDevice when opening, Busy when claiming.
void TestPort::errorClassification_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<port::OpenFailure>("atOpen");
    QTest::addColumn<port::OpenFailure>("atClaim");

    using F = port::OpenFailure;
    QTest::newRow("ENOENT: no node") << ENOENT << F::NoSuchDevice << F::NoSuchDevice;
    QTest::newRow("ENOTDIR: no such folder") << ENOTDIR << F::NoSuchDevice << F::NoSuchDevice;
    QTest::newRow("ENXIO: no driver, or another driver registered")
        << ENXIO << F::NoSuchDevice << F::Busy;
    QTest::newRow("ENODEV") << ENODEV << F::NoSuchDevice << F::NoSuchDevice;
    QTest::newRow("EACCES: not in group lp") << EACCES << F::PermissionDenied
                                             << F::PermissionDenied;
    QTest::newRow("EPERM") << EPERM << F::PermissionDenied << F::PermissionDenied;
    QTest::newRow("EBUSY") << EBUSY << F::Busy << F::Busy;
    QTest::newRow("EAGAIN") << EAGAIN << F::Busy << F::Busy;
    QTest::newRow("ENOTTY: no ppdev ioctls") << ENOTTY << F::NotAParallelPort
                                             << F::NotAParallelPort;
    QTest::newRow("EINVAL") << EINVAL << F::NotAParallelPort << F::NotAParallelPort;
    QTest::newRow("EISDIR: a folder") << EISDIR << F::NotAParallelPort << F::NotAParallelPort;
    QTest::newRow("EIO: anything else") << EIO << F::Other << F::Other;
    QTest::newRow("ENOMEM: anything else") << ENOMEM << F::Other << F::Other;
}

void TestPort::errorClassification()
{
    QFETCH(int, error);
    QFETCH(port::OpenFailure, atOpen);
    QFETCH(port::OpenFailure, atClaim);

    QCOMPARE(port::classifyOpenError(error), atOpen);
    QCOMPARE(port::classifyClaimError(error), atClaim);
}

void TestPort::errorTexts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // Each row is named after os::errorName(error), so a failing row shows which errno it was.
    const auto row = [](int error, const char *text) {
        QTest::newRow(qPrintable(QString::fromStdString(os::errorName(error))))
            << error << QString::fromUtf8(text);
    };
    // Opening the device.
    row(ENOENT, "Datei oder Verzeichnis nicht vorhanden (ENOENT)");
    row(EACCES, "Zugriff verweigert (EACCES)");
    row(EPERM, "Vorgang nicht erlaubt (EPERM)");
    row(EISDIR, "ist ein Verzeichnis (EISDIR)");
    row(ENOTDIR, "ein Teil des Pfades ist kein Verzeichnis (ENOTDIR)");
    row(ELOOP, "zu viele Ebenen symbolischer Verknüpfungen (ELOOP)");
    row(ENAMETOOLONG, "Dateiname zu lang (ENAMETOOLONG)");
    row(EMFILE, "zu viele offene Dateien (EMFILE)");
    row(ENFILE, "zu viele offene Dateien im System (ENFILE)");
    row(EROFS, "Dateisystem nur lesbar (EROFS)");
    row(ETXTBSY, "Programmdatei belegt (ETXTBSY)");
    row(EOVERFLOW, "Wert zu groß für den Datentyp (EOVERFLOW)");
    // Registering, claiming and driving the port.
    row(EBUSY, "Gerät belegt (EBUSY)");
    row(ENXIO, "Gerät oder Adresse nicht vorhanden (ENXIO)");
    row(ENODEV, "Gerät nicht vorhanden (ENODEV)");
    row(ENOTTY, "Gerät versteht den Steuerbefehl nicht (ENOTTY)");
    row(EINVAL, "ungültiges Argument (EINVAL)");
    row(EINTR, "Systemaufruf unterbrochen (EINTR)");
    row(EAGAIN, "vorübergehend nicht verfügbar (EAGAIN)");
    row(ENOMEM, "nicht genügend Speicher (ENOMEM)");
    row(EFAULT, "ungültige Adresse (EFAULT)");
    row(EIO, "Ein-/Ausgabefehler (EIO)");
    // Saving a file and writing the trace.
    row(ENOSPC, "kein Platz mehr auf dem Gerät (ENOSPC)");
    row(EDQUOT, "Speicherkontingent überschritten (EDQUOT)");
    row(EFBIG, "Datei zu groß (EFBIG)");
    row(EEXIST, "Datei existiert bereits (EEXIST)");
    row(EXDEV, "Verknüpfung über Dateisysteme hinweg nicht möglich (EXDEV)");
    row(EMLINK, "zu viele Verknüpfungen (EMLINK)");
    row(ENOTEMPTY, "Verzeichnis nicht leer (ENOTEMPTY)");
    row(EBADF, "ungültiger Dateideskriptor (EBADF)");
    row(EPIPE, "Gegenseite geschlossen (EPIPE)");
    row(ESTALE, "veraltete Dateizugriffsnummer (ESTALE)");
    row(ENOSYS, "Funktion nicht implementiert (ENOSYS)");
    row(ENOTSUP, "Vorgang nicht unterstützt (ENOTSUP)");
    row(ECONNRESET, "Verbindung von der Gegenseite zurückgesetzt (ECONNRESET)");
    // A number the table does not know still shows which one it was.
    QTest::newRow("unlisted number") << 4000 << "Systemfehler (errno 4000)";
}

// os::errorText returns the text followed by the errno name in parentheses, and for an unknown
// number it returns the number instead.
void TestPort::errorTexts()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(os::errorText(error)), text);
}

// The message is "velkan: Port: " followed by the choice's name. A simulated choice lists no
// unusable devices.
void TestPort::chooseSimulated()
{
    const port::PortChoice choice = port::choosePort("sim");
    QVERIFY(dynamic_cast<port::SimulatedPort *>(choice.backend.get()));
    QCOMPARE(QString::fromStdString(choice.message), QStringLiteral("velkan: Port: simuliert"));
    QCOMPARE(QString::fromStdString(choice.name), QStringLiteral("simuliert"));
    QCOMPARE(choice.kind, port::PortKind::Simulated);
    QVERIFY(choice.unusable.empty());
}

void TestPort::chooseLoopback()
{
    const port::PortChoice choice = port::choosePort("loopback");
    QVERIFY(dynamic_cast<port::LoopbackPort *>(choice.backend.get()));
    QCOMPARE(QString::fromStdString(choice.message),
             QStringLiteral("velkan: Port: simuliert, mit Loopback-Stecker"));
    QCOMPARE(QString::fromStdString(choice.name), QStringLiteral("simuliert, mit Loopback-Stecker"));
    QCOMPARE(choice.kind, port::PortKind::Loopback);
}

// Each port node is a link to /dev/null, so every candidate opens but is rejected as no parallel
// port. Files whose names do not match the parportN form are never tried.
void TestPort::chooseAuto_data()
{
    QTest::addColumn<QStringList>("portNodes");  // links to /dev/null in the device folder
    QTest::addColumn<QStringList>("otherFiles"); // plain files that are no parportN
    QTest::addColumn<QString>("message");        // DIR stands for the device folder

    QTest::newRow("empty folder") << QStringList{} << QStringList{}
                                  << "velkan: Port: simuliert (kein Parallelport gefunden)";
    QTest::newRow("parport0 is no port")
        << QStringList{"parport0"} << QStringList{}
        << "velkan: Port: simuliert (DIR/parport0: kein Parallelport)";
    QTest::newRow("number order, not name order")
        << QStringList{"parport10", "parport2"} << QStringList{}
        << "velkan: Port: simuliert (DIR/parport2: kein Parallelport; "
           "DIR/parport10: kein Parallelport)";
    QTest::newRow("other names are passed over")
        << QStringList{} << QStringList{"lp0", "parport", "parportx", "parport1a", "xparport0"}
        << "velkan: Port: simuliert (kein Parallelport gefunden)";
}

void TestPort::chooseAuto()
{
    QFETCH(QStringList, portNodes);
    QFETCH(QStringList, otherFiles);
    QFETCH(QString, message);

    QTemporaryDir devices;
    QVERIFY(devices.isValid());
    for (const QString &name : portNodes)
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), devices.filePath(name)));
    for (const QString &name : otherFiles) {
        QFile file(devices.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // "auto" scans the given folder instead of the system's device folder. When nothing there is
    // usable, it falls back to the simulated port.
    const port::PortChoice choice = port::choosePort("auto", devices.path().toStdString());
    QVERIFY(dynamic_cast<port::SimulatedPort *>(choice.backend.get()));
    QCOMPARE(QString::fromStdString(choice.message),
             QString(message).replace(QStringLiteral("DIR"), devices.path()));
    QCOMPARE(QString::fromStdString(choice.name), QStringLiteral("simuliert"));
    QCOMPARE(choice.kind, port::PortKind::Simulated); // what the start's fallback looks for
    // Each device tried, in the order tried, for the warning at start.
    QStringList tried;
    // The folder prefix is stripped from each device path so the names can be compared with the
    // bare node names.
    for (const port::UnusableDevice &device : choice.unusable)
        tried << QString::fromStdString(device.device).remove(devices.path() + u'/');
    // sliced(7) drops the seven letters of "parport", so the nodes sort by number: parport2 (2)
    // comes before parport10 (10), which is the order in which "auto" tries them.
    std::sort(portNodes.begin(), portNodes.end(), [](const QString &a, const QString &b) {
        return a.sliced(7).toInt() < b.sliced(7).toInt();
    });
    QCOMPARE(tried, portNodes);
}

void TestPort::chooseDevice_data()
{
    QTest::addColumn<QString>("device"); // DIR stands for an empty temporary folder
    QTest::addColumn<QString>("message");

    QTest::newRow("missing device") << "DIR/parport9"
                                    << "velkan: DIR/parport9: Gerät nicht vorhanden";
    QTest::newRow("/dev/null") << "/dev/null" << "velkan: /dev/null: kein Parallelport";
}

void TestPort::chooseDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    device.replace(QStringLiteral("DIR"), dir.path());
    message.replace(QStringLiteral("DIR"), dir.path());

    // A named device is that device or nothing: no quiet fall back to
    // simulation; and a device that would not do is closed again.
    const auto open = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size();
    };
    const qsizetype before = open();
    const port::PortChoice choice = port::choosePort(device.toStdString(), dir.path().toStdString());
    QCOMPARE(open(), before);
    // A named device that cannot be used yields no backend, instead of falling back to the
    // simulated port.
    QVERIFY(!choice.backend);
    // The kind stays Device even on failure, which is how a failed named choice is told apart from
    // the simulated fallback of "auto".
    QCOMPARE(choice.kind, port::PortKind::Device);
    QCOMPARE(QString::fromStdString(choice.message), message);
}

// Provides main() with a QCoreApplication and runs every private slot of TestPort in order.
QTEST_GUILESS_MAIN(TestPort)
#include "tst_port.moc"
