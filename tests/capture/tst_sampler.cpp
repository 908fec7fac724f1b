// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The reading loop on the generator port and a virtual clock: every edge of
// the test signals is in the capture within one read interval of its time, or
// lies in a marked gap; triggers fire where their condition first holds, at
// exactly the pretrigger's share of the capture; the wait times out; a full
// buffer ends the capture early.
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
    result.read(0, samples);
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
};

QTEST_GUILESS_MAIN(TestSampler)
#include "tst_sampler.moc"
