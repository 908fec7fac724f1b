// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The reading loop on the generator port and a virtual clock: every edge of
// the test signals is in the capture within one read interval of its time, or
// lies in a marked gap; triggers fire where their condition first holds, at
// exactly the pretrigger's share of the capture; the wait times out; a full
// buffer ends the capture early.
#include "capture/capture.h"
#include "capture/capture_result.h"
#include "capture/sampler.h"
#include "port/connector.h"
#include "stepping_port.h"

#include <QTest>
#include <algorithm>
#include <vector>

using testsupport::Stall;
using testsupport::SteppingPort;
using testsupport::VirtualClock;

Q_DECLARE_METATYPE(capture::Trigger)
Q_DECLARE_METATYPE(capture::Lines)

namespace {

constexpr std::int64_t kUs = 1000;
constexpr std::int64_t kMs = 1'000'000;

capture::CaptureResult runOn(SteppingPort &port, VirtualClock &clock, const capture::Settings &settings)
{
    capture::Control control;
    return capture::CaptureResult(capture::Sampler(port, settings, clock, control).run());
}

std::vector<recording::Sample> samplesOf(const capture::CaptureResult &result)
{
    std::vector<recording::Sample> samples(result.size());
    if (!result.read(0, samples))
        qFatal("a capture in memory failed to read");
    return samples;
}

struct Edge {
    std::int64_t atNs; // since the capture's beginning
    bool high;
};

const port::Pin &pinOf(int pin) { return port::kPins[std::size_t(pin - 1)]; }

// The generator's edges of a square wave between fromNs and toNs on the generator's time.
std::vector<Edge> expectedEdges(std::int64_t periodNs, std::int64_t fromNs, std::int64_t toNs)
{
    std::vector<Edge> edges;
    for (std::int64_t at = (fromNs / (periodNs / 2) + 1) * (periodNs / 2); at <= toNs; at += periodNs / 2)
        edges.push_back({at - fromNs, at % periodNs == 0});
    return edges;
}

std::vector<Edge> capturedEdges(const std::vector<recording::Sample> &samples, int pin)
{
    std::vector<Edge> edges;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool before = port::pinHigh(samples[i - 1].status, pinOf(pin));
        const bool after = port::pinHigh(samples[i].status, pinOf(pin));
        if (before != after)
            edges.push_back({samples[i].elapsedUs * kUs, after});
    }
    return edges;
}

bool pinHighIn(const recording::Sample &sample, int pin)
{
    const port::Pin &p = pinOf(pin);
    return port::pinHigh(p.reg == port::PinRegister::Data ? std::uint8_t(sample.data) : sample.status, p);
}

// The last sample at or before `us`.
const recording::Sample &stateAt(const std::vector<recording::Sample> &samples, std::int64_t us)
{
    const auto after = std::upper_bound(samples.begin(), samples.end(), us,
                                        [](std::int64_t t, const recording::Sample &s) { return t < s.elapsedUs; });
    return *(after - 1);
}

capture::Settings triggered(const char *condition, int pretrigger, capture::Lines lines = capture::Lines::All)
{
    capture::Settings settings;
    settings.lines = lines;
    std::string error;
    settings.trigger = *capture::parseTrigger(condition, error);
    settings.pretriggerPercent = pretrigger;
    settings.lengthUs = 5000;
    return settings;
}

// Within a gap, give or take the µs the samples' times are rounded to.
bool inGap(const recording::GapList &gaps, std::int64_t atNs)
{
    return std::any_of(gaps.all().begin(), gaps.all().end(), [atNs](const recording::Gap &gap) {
        return gap.fromUs * kUs - kUs <= atNs && atNs <= gap.toUs * kUs + kUs;
    });
}

} // namespace

class TestSampler : public QObject {
    Q_OBJECT

private slots:
    void everyEdgeInTimeOrInGap_data()
    {
        QTest::addColumn<qint64>("periodNs");
        QTest::addColumn<qint64>("stallNs");
        for (const auto &[period, periodName] : {std::pair{kMs, "1 ms"}, {100 * kUs, "100 us"}, {10 * kUs, "10 us"}})
            for (const auto &[stall, stallName] : {std::pair{0LL, "no stall"}, {200 * kUs, "200 us stall"},
                                                   {5 * kMs, "5 ms stall"}})
                QTest::addRow("%s period, %s", periodName, stallName) << qint64(period) << qint64(stall);
    }
    void everyEdgeInTimeOrInGap()
    {
        QFETCH(qint64, periodNs);
        QFETCH(qint64, stallNs);
        const std::int64_t step = periodNs / 40;
        VirtualClock clock;
        const port::GeneratorPort::Periods periods{periodNs, 2 * periodNs, 3 * periodNs, 4 * periodNs, 5 * periodNs};
        std::vector<Stall> stalls;
        if (stallNs > 0)
            stalls.push_back({7 * periodNs + periodNs / 3, stallNs});
        SteppingPort port(clock, step, periods, stalls);
        capture::Settings settings;
        settings.lines = capture::Lines::Status;
        settings.pretriggerPercent = 0;
        settings.lengthUs = 40 * periodNs / kUs + stallNs / kUs;
        const capture::CaptureResult result = runOn(port, clock, settings);
        QCOMPARE(result.summary().ending, capture::Ending::Complete);
        QCOMPARE(result.summary().durationUs, settings.lengthUs);
        const std::int64_t begin = result.summary().beginNs;
        const std::int64_t end = begin + settings.lengthUs * kUs;
        // A stall longer than the bound is a gap, and no other gap is marked.
        QCOMPARE(result.gaps().size(), std::size_t(stallNs > capture::kShortestGapNs ? 1 : 0));
        const auto samples = samplesOf(result);
        for (std::size_t line = 0; line < port::kStatusLines.size(); ++line) {
            const int pin = port::kStatusLines[line].pin;
            const auto expected = expectedEdges(periods[line], begin, end);
            const auto captured = capturedEdges(samples, pin);
            // Each edge of the signal is captured no later than one read after it, or fell in a gap.
            for (const Edge &edge : expected) {
                const bool seen = std::any_of(captured.begin(), captured.end(), [&](const Edge &c) {
                    return c.high == edge.high && c.atNs + kUs > edge.atNs && c.atNs <= edge.atNs + step;
                });
                QVERIFY2(seen || inGap(result.gaps(), edge.atNs),
                         qPrintable(QStringLiteral("pin %1, edge at %2 ns").arg(pin).arg(edge.atNs)));
            }
            // Each captured edge is one of the signal's, or the end of a gap that hid it.
            for (const Edge &c : captured) {
                const bool real = std::any_of(expected.begin(), expected.end(), [&](const Edge &edge) {
                    return c.high == edge.high && c.atNs + kUs > edge.atNs && c.atNs <= edge.atNs + step;
                });
                QVERIFY2(real || inGap(result.gaps(), c.atNs),
                         qPrintable(QStringLiteral("pin %1, captured at %2 ns").arg(pin).arg(c.atNs)));
            }
        }
    }

    // Each reading (status and data) takes 1 µs, so each has a µs of its own.
    void triggerFiresWhereItsConditionHolds_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("pretrigger");
        QTest::addColumn<int>("pin");   // 0: at once
        QTest::addColumn<int>("edge");  // 1 rise, -1 fall, 0 either; for a pattern unused
        QTest::addColumn<QString>("pattern"); // pins and levels at the trigger, "10=1 15=0"
        QTest::newRow("at once, no pretrigger") << "" << 0 << 0 << 0 << "";
        QTest::newRow("at once, half before") << "" << 50 << 0 << 0 << "";
        QTest::newRow("pin10 ACK rising, 10 %") << "pin10:rise" << 10 << 10 << 1 << "";
        QTest::newRow("pin10 ACK falling, 25 %") << "pin10:fall" << 25 << 10 << -1 << "";
        QTest::newRow("pin11 BUSY (inverted) falling, 10 %") << "pin11:fall" << 10 << 11 << -1 << "";
        QTest::newRow("pin11 BUSY (inverted) rising, 10 %") << "pin11:rise" << 10 << 11 << 1 << "";
        QTest::newRow("pin12 PAPER END either edge, all before") << "pin12:edge" << 100 << 12 << 0 << "";
        QTest::newRow("pin2 D0 rising, 10 %") << "pin2:rise" << 10 << 2 << 1 << "";
        QTest::newRow("pin9 D7 falling, 0 %") << "pin9:fall" << 0 << 9 << -1 << "";
        QTest::newRow("pattern ACK high, ERROR low") << "pin10=1,pin15=0" << 10 << 0 << 0 << "10=1 15=0";
        QTest::newRow("pattern SELECT low, BUSY high") << "pin13=0,pin11=1" << 30 << 0 << 0 << "13=0 11=1";
        QTest::newRow("pattern with a data pin") << "pin3=1,pin10=0" << 10 << 0 << 0 << "3=1 10=0";
    }
    void triggerFiresWhereItsConditionHolds()
    {
        QFETCH(QString, condition);
        QFETCH(int, pretrigger);
        QFETCH(int, pin);
        QFETCH(int, edge);
        QFETCH(QString, pattern);
        VirtualClock clock;
        SteppingPort port(clock, 500, port::GeneratorPort::kPeriods);
        const capture::Settings settings = triggered(condition.toLatin1().constData(), pretrigger);
        const capture::CaptureResult result = runOn(port, clock, settings);
        QCOMPARE(result.summary().ending, capture::Ending::Complete);
        QCOMPARE(result.summary().durationUs, settings.lengthUs);
        QCOMPARE(result.summary().triggerUs, settings.lengthUs * pretrigger / 100);
        const auto samples = samplesOf(result);
        const std::int64_t at = result.summary().triggerUs;
        QVERIFY(samples.back().elapsedUs <= settings.lengthUs);
        if (pin > 0) {
            // The change at the trigger is the edge asked for, seen by the reading that fired it.
            const auto trigger = std::find_if(samples.begin(), samples.end(),
                                              [at](const recording::Sample &s) { return s.elapsedUs == at; });
            QVERIFY(trigger != samples.end());
            const bool after = pinHighIn(*trigger, pin);
            // Without a pretrigger the level before is not in the capture.
            if (trigger != samples.begin())
                QVERIFY(pinHighIn(*(trigger - 1), pin) != after);
            if (edge != 0)
                QCOMPARE(after, edge > 0);
        } else if (!pattern.isEmpty()) {
            const recording::Sample &state = stateAt(samples, at);
            for (const QString &term : pattern.split(QLatin1Char(' '))) {
                const QStringList parts = term.split(QLatin1Char('='));
                QCOMPARE(pinHighIn(state, parts[0].toInt()), parts[1] == QLatin1String("1"));
            }
            // The first reading that matched: the one just before did not.
            const recording::Sample &earlier = stateAt(samples, at - 1);
            bool matched = true;
            for (const QString &term : pattern.split(QLatin1Char(' '))) {
                const QStringList parts = term.split(QLatin1Char('='));
                matched = matched && pinHighIn(earlier, parts[0].toInt()) == (parts[1] == QLatin1String("1"));
            }
            QVERIFY(!matched);
        } else {
            // At once: the first reading once the pretrigger's part is there.
            QCOMPARE(result.summary().beginNs, 1000);
        }
    }

    void triggerThatNeverComesTimesOut()
    {
        VirtualClock clock;
        SteppingPort port(clock, 500, port::GeneratorPort::kPeriods);
        // The data register read back holds its latch: D0 never rises.
        capture::Settings settings = triggered("pin2:rise", 10, capture::Lines::DataOut);
        settings.timeoutUs = 3000;
        const std::int64_t start = clock.nowNs();
        const capture::CaptureResult result = runOn(port, clock, settings);
        QCOMPARE(result.summary().ending, capture::Ending::TimedOut);
        QCOMPARE(result.summary().triggerUs, -1);
        // It waited for the pretrigger's part and the timeout, and not much longer.
        const std::int64_t waitedUs = (clock.nowNs() - start) / kUs;
        QVERIFY(waitedUs >= 3500 && waitedUs <= 3510);
    }

    void fullBufferEndsEarly()
    {
        VirtualClock clock;
        SteppingPort port(clock, 500, port::GeneratorPort::kPeriods);
        capture::Settings settings = triggered("", 0);
        settings.lengthUs = 50'000;
        settings.bufferBytes = 8 * 1024;
        const capture::CaptureResult result = runOn(port, clock, settings);
        QCOMPARE(result.summary().ending, capture::Ending::BufferFull);
        QVERIFY(result.summary().durationUs > 0 && result.summary().durationUs < settings.lengthUs);
        QVERIFY(result.summary().memoryBytes <= settings.bufferBytes);
        const auto samples = samplesOf(result);
        QVERIFY(samples.back().elapsedUs <= result.summary().durationUs);
    }

    // A write handed to the running capture goes out on its thread, lands in
    // its write log and, read back, fires a trigger on the data pin it raises.
    void writeDuringCaptureGoesOutThroughItsThread()
    {
        VirtualClock clock;
        SteppingPort port(clock, 500, port::GeneratorPort::kPeriods);
        capture::Settings settings = triggered("pin2:rise", 10, capture::Lines::DataOut);
        settings.timeoutUs = capture::kLongestUs;
        capture::Capture running(port, settings, clock);
        QTRY_VERIFY(running.phase() == capture::Phase::Waiting);
        running.write(0x01);
        const auto result = running.result();
        QVERIFY(result);
        QCOMPARE(result->summary().ending, capture::Ending::Complete);
        QCOMPARE(result->writes().size(), std::size_t(1));
        QCOMPARE(result->writes().at(0).value, 0x01);
        const std::int64_t trigger = result->summary().triggerUs;
        QVERIFY(result->writes().at(0).elapsedUs <= trigger && result->writes().at(0).elapsedUs >= trigger - 2);
        QCOMPARE(stateAt(samplesOf(*result), trigger).data, 0x01);
    }
};

QTEST_GUILESS_MAIN(TestSampler)
#include "tst_sampler.moc"
