// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The generator port's test signals on a virtual clock: each status pin's
// square wave, BUSY's inverted bit, the data lines' count and the latch.
#include "port/connector.h"
#include "port/generator_port.h"
#include "port/status_lines.h"
#include "virtual_clock.h"

#include <QTest>

namespace {

bool pinAt(port::GeneratorPort &generator, testsupport::VirtualClock &clock, std::int64_t startNs, int pin,
           std::int64_t atNs)
{
    clock.set(startNs + atNs);
    return port::pinHigh(generator.in(port::kStatusRegister), port::kPins[std::size_t(pin - 1)]);
}

} // namespace

class TestGeneratorPort : public QObject {
    Q_OBJECT

private slots:
    void statusPinIsSquareWave_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<qint64>("periodNs");
        QTest::newRow("pin 10 ACK 1 kHz") << 10 << qint64(1'000'000);
        QTest::newRow("pin 15 ERROR 10 kHz") << 15 << qint64(100'000);
        QTest::newRow("pin 12 PAPER END 50 kHz") << 12 << qint64(20'000);
        QTest::newRow("pin 13 SELECT 100 Hz") << 13 << qint64(10'000'000);
        QTest::newRow("pin 11 BUSY 1 Hz") << 11 << qint64(1'000'000'000);
    }
    void statusPinIsSquareWave()
    {
        QFETCH(int, pin);
        QFETCH(qint64, periodNs);
        testsupport::VirtualClock clock;
        const std::int64_t start = clock.nowNs();
        port::GeneratorPort generator(clock);
        // High for the first half of every period, from the moment it was made.
        for (int period = 0; period < 3; ++period) {
            const std::int64_t begin = period * periodNs;
            QVERIFY(pinAt(generator, clock, start, pin, begin));
            QVERIFY(pinAt(generator, clock, start, pin, begin + periodNs / 2 - 1));
            QVERIFY(!pinAt(generator, clock, start, pin, begin + periodNs / 2));
            QVERIFY(!pinAt(generator, clock, start, pin, begin + periodNs - 1));
        }
    }

    void busyBitIsInverted()
    {
        testsupport::VirtualClock clock;
        port::GeneratorPort generator(clock);
        // In the first half second the pin is high, so its bit reads 0.
        QCOMPARE(generator.in(port::kStatusRegister) & 0x80, 0);
        clock.advance(600'000'000);
        QCOMPARE(generator.in(port::kStatusRegister) & 0x80, 0x80);
    }

    void dataLinesCountWhileInputs()
    {
        testsupport::VirtualClock clock;
        port::GeneratorPort generator(clock);
        generator.out(port::kDataRegister, 0xA5);
        clock.advance(3'500'000);
        QCOMPARE(generator.in(port::kDataRegister), 0xA5); // outputs: the latch
        generator.setDataInput(true);
        QCOMPARE(generator.in(port::kDataRegister), 3);
        clock.advance(300'000'000);
        QCOMPARE(generator.in(port::kDataRegister), (303 & 0xFF));
        generator.setDataInput(false);
        QCOMPARE(generator.in(port::kDataRegister), 0xA5);
    }
};

QTEST_GUILESS_MAIN(TestGeneratorPort)
#include "tst_generator_port.moc"
