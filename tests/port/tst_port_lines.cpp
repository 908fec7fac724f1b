// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The lines beyond the data register: the control lines' inversion, the data
// direction of the simulated ports and of the trace, and the restore of the
// lines at the end.
#include "port/control_lines.h"
#include "port/loopback_port.h"
#include "port/port.h"
#include "port/simulated_port.h"
#include "port/status_lines.h"
#include "port/tracing_port.h"
#include "recording_port.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

const port::ControlLine &lineOfPin(int pin)
{
    for (const port::ControlLine &line : port::kControlLines)
        if (line.pin == pin)
            return line;
    qFatal("no control line on pin %d", pin);
}

// A port that can do nothing but its three registers.
class PlainPort final : public port::Backend {
public:
    void out(int, std::int32_t) override {}
    [[nodiscard]] std::uint8_t in(int) override { return 0; }
    void resetFromSignal() noexcept override {}
};

} // namespace

class TestPortLines : public QObject {
    Q_OBJECT

private slots:
    // Each pin's level and its register bit: the port inverts Strobe, AutoFeed
    // and SelectIn, not Init.
    void pinLevelAndBit_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("bit");
        QTest::addColumn<bool>("inverted");
        QTest::newRow("pin 1 Strobe, bit 0 inverted") << 1 << 0 << true;
        QTest::newRow("pin 14 AutoFeed, bit 1 inverted") << 14 << 1 << true;
        QTest::newRow("pin 16 Init, bit 2 as it is") << 16 << 2 << false;
        QTest::newRow("pin 17 SelectIn, bit 3 inverted") << 17 << 3 << true;
    }
    void pinLevelAndBit()
    {
        QFETCH(int, pin);
        QFETCH(int, bit);
        QFETCH(bool, inverted);
        const port::ControlLine &line = lineOfPin(pin);
        QCOMPARE(line.bit, bit);
        const std::uint8_t mask = std::uint8_t(1u << bit);
        // Every register value: the pin reads as its bit says, and setting
        // either level changes that bit only.
        for (int value = 0; value < 256; ++value) {
            const auto control = std::uint8_t(value);
            const bool set = (control & mask) != 0;
            QCOMPARE(port::pinHigh(control, line), set != inverted);
            for (const bool high : {false, true}) {
                const std::uint8_t next = port::withPin(control, line, high);
                QCOMPARE(port::pinHigh(next, line), high);
                QCOMPARE(std::uint8_t(next & ~mask), std::uint8_t(control & ~mask));
            }
        }
    }

    // The simulated ports keep the control lines as written; bits 4 and 5 are
    // the port's own and a control write leaves them.
    void simulatedControlRegister_data()
    {
        QTest::addColumn<bool>("loopback");
        QTest::newRow("simulated") << false;
        QTest::newRow("loopback plug") << true;
    }
    void simulatedControlRegister()
    {
        QFETCH(bool, loopback);
        std::unique_ptr<port::Backend> backend;
        if (loopback)
            backend = std::make_unique<port::LoopbackPort>();
        else
            backend = std::make_unique<port::SimulatedPort>();
        QCOMPARE(backend->in(port::kControlRegister), port::SimulatedPort::kControlAtStart);
        backend->out(port::kControlRegister, 0x05);
        QCOMPARE(backend->in(port::kControlRegister), 0x05);
        backend->setDataInput(true);
        QCOMPARE(backend->in(port::kControlRegister), 0x25);
        backend->out(port::kControlRegister, 0xFA); // bits 4 to 7 are not the lines'
        QCOMPARE(backend->in(port::kControlRegister), 0x2A);
        backend->setDataInput(false);
        QCOMPARE(backend->in(port::kControlRegister), 0x0A);
        // The control lines are not wired to the plug: the status stays.
        backend->out(port::kDataRegister, 0);
        const std::uint8_t status = backend->in(port::kStatusRegister);
        backend->out(port::kControlRegister, 0x00);
        QCOMPARE(backend->in(port::kStatusRegister), status);
    }

    // Turned to inputs, the data lines of a port with nothing plugged in read
    // 255 whatever the latch holds, and the loopback plug's status lines read
    // high; turned back, the latch is on the lines again.
    void dataDirection_data()
    {
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<int>("latched");
        QTest::newRow("simulated, 0 latched") << false << 0;
        QTest::newRow("simulated, 90 latched") << false << 90;
        QTest::newRow("loopback, 0 latched") << true << 0;
        QTest::newRow("loopback, ACK's bit latched") << true << 8;
    }
    void dataDirection()
    {
        QFETCH(bool, loopback);
        QFETCH(int, latched);
        std::unique_ptr<port::Backend> backend;
        if (loopback)
            backend = std::make_unique<port::LoopbackPort>();
        else
            backend = std::make_unique<port::SimulatedPort>();
        QVERIFY(backend->canReadData());
        backend->out(port::kDataRegister, latched);
        const std::uint8_t statusOut = backend->in(port::kStatusRegister);
        backend->setDataInput(true);
        QVERIFY(backend->dataInput());
        QCOMPARE(backend->in(port::kDataRegister), 255);
        QCOMPARE(backend->in(port::kStatusRegister), port::kStatusUnplugged);
        backend->out(port::kDataRegister, 3); // reaches the latch only
        QCOMPARE(backend->in(port::kDataRegister), 255);
        backend->out(port::kDataRegister, latched);
        backend->setDataInput(false);
        QVERIFY(!backend->dataInput());
        QCOMPARE(backend->in(port::kDataRegister), latched);
        QCOMPARE(backend->in(port::kStatusRegister), statusOut);
    }

    // The loopback plug wires data bit 3 to ACK (pin 10).
    void loopbackAck()
    {
        port::LoopbackPort loopback;
        const port::StatusLine &ack = port::kStatusLines[3];
        QCOMPARE(ack.pin, 10);
        for (const int data : {0, 8, 0xF7, 0xFF}) {
            loopback.out(port::kDataRegister, data);
            QCOMPARE(port::pinHigh(loopback.in(port::kStatusRegister), ack), (data & 8) != 0);
        }
    }

    // A port that cannot turn its lines around says so in German; turning
    // them to outputs, which they are, is no fault.
    void portWithoutTurning()
    {
        PlainPort plain;
        QVERIFY(!plain.canReadData());
        QVERIFY(!plain.hasInterrupt());
        QCOMPARE(plain.takeInterrupts(), 0);
        plain.setDataInput(false);
        try {
            plain.setDataInput(true);
            QFAIL("turned to inputs");
        } catch (const port::PortError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Der Port kann die Datenleitungen nicht als Eingänge schalten"));
        }
        QVERIFY(!plain.dataInput());
    }

    // The trace prints the control register as register values and every
    // turn of the data lines, and passes the rest on.
    void traceOfControlAndDirection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace"));
        RecordingPort inner;
        inner.setHasInterrupt(true);
        inner.addInterrupts(3);
        {
            std::FILE *sink = std::fopen(QFile::encodeName(path).constData(), "w");
            QVERIFY(sink);
            port::TracingPort tracing(inner, sink, port::TracingPort::Clock::now());
            QCOMPARE(tracing.in(port::kControlRegister), 12);
            tracing.out(port::kControlRegister, 13);
            tracing.setDataInput(true);
            QVERIFY(tracing.dataInput());
            QVERIFY(tracing.canReadData());
            QVERIFY(tracing.hasInterrupt());
            QCOMPARE(tracing.takeInterrupts(), 3);
            tracing.setDataInput(false);
            std::fclose(sink);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList operations;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
            operations << line.section(u' ', 1);
        QCOMPARE(operations, (QStringList{QStringLiteral("PortIn 890 12"), QStringLiteral("PortOut 890 13"),
                                          QStringLiteral("PortDir 888 1"), QStringLiteral("PortDir 888 0")}));
        QCOMPARE(inner.controlWrites(), QList<std::int32_t>{13});
    }

    // At the end the lines go back as found: the control register only where
    // the tool changed it, the data lines turned back only where they are inputs.
    void restoreLines_data()
    {
        QTest::addColumn<QList<int>>("controlWrites");
        QTest::addColumn<bool>("inputs");
        QTest::addColumn<QList<int>>("restored");
        QTest::addColumn<bool>("turnedBack");
        QTest::newRow("untouched: no call") << QList<int>{} << false << QList<int>{} << false;
        QTest::newRow("Strobe pulled low: found value written")
            << QList<int>{13} << false << QList<int>{12} << false;
        QTest::newRow("changed and changed back: no call")
            << QList<int>{13, 12} << false << QList<int>{} << false;
        QTest::newRow("data lines inputs: turned back") << QList<int>{} << true << QList<int>{} << true;
        QTest::newRow("both: turned back, then found value")
            << QList<int>{4} << true << QList<int>{12} << true;
    }
    void restoreLines()
    {
        QFETCH(QList<int>, controlWrites);
        QFETCH(bool, inputs);
        QFETCH(QList<int>, restored);
        QFETCH(bool, turnedBack);
        RecordingPort recording;
        const port::ScopedBackend installed(recording);
        QCOMPARE(port::keepFoundControl(), 12);
        for (const int value : controlWrites)
            port::writeControl(std::uint8_t(value));
        if (inputs)
            recording.setDataInput(true);
        recording.clear();
        port::restoreLines();
        QCOMPARE(recording.controlWrites(), restored);
        QCOMPARE(recording.dataInput(), false);
        const bool turned = !recording.calls().isEmpty() &&
                            recording.calls().first().operation == RecordingPort::Operation::Direction;
        QCOMPARE(turned, turnedBack);
        QCOMPARE(recording.controlValue() & port::kControlLineMask, 12);
        QVERIFY(recording.writes().isEmpty()); // the data register is the endings' own
    }

    // A fresh install forgets what the last backend was found with.
    void installForgetsFoundControl()
    {
        RecordingPort first;
        {
            const port::ScopedBackend installed(first);
            (void)port::keepFoundControl();
            QVERIFY(port::foundControl());
        }
        RecordingPort second;
        const port::ScopedBackend installed(second);
        QVERIFY(!port::foundControl());
        port::writeControl(0);
        port::restoreLines(); // nothing was found: nothing to put back
        QCOMPARE(second.controlWrites(), QList<std::int32_t>{0});
    }
};

QTEST_GUILESS_MAIN(TestPortLines)
#include "tst_port_lines.moc"
