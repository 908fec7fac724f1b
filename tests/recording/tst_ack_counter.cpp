// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The ACK count: rising edges of pin 10 in sampled status bytes, the port's
// interrupts where it has a line, and the rate.
#include "port/loopback_port.h"
#include "recording/ack_counter.h"

#include <QTest>

namespace {

constexpr std::uint8_t kLow = 0x87;  // every status pin low
constexpr std::uint8_t kHigh = 0xC7; // only ACK (bit 6) high

} // namespace

class TestAckCounter : public QObject {
    Q_OBJECT

private slots:
    void sampledEdges_data()
    {
        QTest::addColumn<QList<int>>("bytes");
        QTest::addColumn<int>("counted");
        QTest::newRow("nothing sampled") << QList<int>{} << 0;
        QTest::newRow("low all along") << QList<int>{kLow, kLow, kLow} << 0;
        QTest::newRow("high from the first sample: no edge") << QList<int>{kHigh, kHigh} << 0;
        QTest::newRow("one rising edge") << QList<int>{kLow, kHigh, kHigh} << 1;
        QTest::newRow("a falling edge only") << QList<int>{kHigh, kLow, kLow} << 0;
        QTest::newRow("three pulses") << QList<int>{kLow, kHigh, kLow, kHigh, kLow, kHigh} << 3;
        // The other lines moving are no ACK pulse; BUSY is inverted.
        QTest::newRow("other lines toggling") << QList<int>{kLow, 0x0F, 0x7F & ~0x40, kLow} << 0;
        QTest::newRow("ACK rising with the other lines") << QList<int>{kLow, 0x7F} << 1;
    }
    void sampledEdges()
    {
        QFETCH(QList<int>, bytes);
        QFETCH(int, counted);
        recording::AckCounter counter;
        counter.restart(recording::AckCounter::Clock::now());
        for (const int byte : bytes)
            counter.addSample(std::uint8_t(byte));
        QCOMPARE(int(counter.count()), counted);
    }

    // "Rauf " on the loopback plug: data bit 3 drives ACK, so the values 0 to
    // 255, each sampled once, rise on ACK 16 times; a restart counts from 0
    // and takes the first byte after it as the level, not as an edge.
    void countUpOnTheLoopbackPlug()
    {
        recording::AckCounter counter;
        counter.restart(recording::AckCounter::Clock::now());
        for (int value = 0; value < 256; ++value)
            counter.addSample(port::LoopbackPort::statusFor(std::uint8_t(value)));
        QCOMPARE(counter.count(), 16u);
        counter.restart(recording::AckCounter::Clock::now());
        counter.addSample(port::LoopbackPort::statusFor(8));
        QCOMPARE(counter.count(), 0u);
    }

    void interruptsAndRate()
    {
        using namespace std::chrono_literals;
        recording::AckCounter counter;
        const auto start = recording::AckCounter::Clock::now();
        counter.restart(start);
        counter.addInterrupts(3);
        counter.addInterrupts(0);
        counter.addInterrupts(-1); // a refused count adds nothing
        counter.addInterrupts(7);
        QCOMPARE(counter.count(), 10u);
        QCOMPARE(counter.perSecond(start + 50ms), 0.0); // too early for a rate
        QCOMPARE(counter.perSecond(start + 2s), 5.0);
        counter.restart(start + 2s);
        QCOMPARE(counter.count(), 0u);
    }
};

QTEST_GUILESS_MAIN(TestAckCounter)
#include "tst_ack_counter.moc"
