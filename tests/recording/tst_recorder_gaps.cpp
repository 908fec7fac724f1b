// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recorder fed readings at chosen times: which of them come late enough
// to be gaps (more than one interval after their due time), and that a pause,
// "only changes" and "Leeren" make none of their own. The data register's
// writes kept with the recording: dropped in a pause, gone with "Leeren".
#include "recording/gap_list.h"
#include "recording/recorder.h"

#include <QTest>

#include <vector>

using recording::Gap;
using Clock = recording::Recorder::Clock;
using Gaps = std::vector<Gap>;

Q_DECLARE_METATYPE(Gaps)

namespace {

// One step of a script: a reading at `ms` (of status byte `status`), or,
// with a negative ms, a pause and a start again.
struct Step {
    int ms;
    std::uint8_t status = 0x78;
};
using Script = std::vector<Step>;

Gaps gapsOf(const recording::GapList &list) { return {list.all().begin(), list.all().end()}; }

} // namespace

Q_DECLARE_METATYPE(Script)

class RecorderGapsTest : public QObject {
    Q_OBJECT
private slots:
    void lateReadings_data();
    void lateReadings();
    void writesBelongToTheRecording();
};

void RecorderGapsTest::lateReadings_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("onlyChanges");
    QTest::addColumn<Script>("script");
    QTest::addColumn<Gaps>("gaps");
    QTest::newRow("on time") << 5 << false << Script{{0}, {5}, {10}, {15}} << Gaps{};
    QTest::newRow("late by up to one interval: no gap") << 5 << false << Script{{0}, {10}, {15}} << Gaps{};
    QTest::newRow("later than one interval beyond: a gap") << 5 << false << Script{{0}, {5}, {53}, {58}}
                                                           << Gaps{{5'000, 53'000}};
    QTest::newRow("two gaps, at 100 ms") << 100 << false << Script{{0}, {300}, {400}, {900}}
                                         << Gaps{{0, 300'000}, {400'000, 900'000}};
    QTest::newRow("a pause is no gap") << 5 << false << Script{{0}, {5}, {-1}, {500}, {505}} << Gaps{};
    QTest::newRow("late after a pause") << 5 << false << Script{{0}, {-1}, {500}, {540}}
                                        << Gaps{{500'000, 540'000}};
    QTest::newRow("only changes: readings not kept still count")
        << 5 << true << Script{{0}, {5}, {10}, {15}, {20, 0x80}} << Gaps{};
    QTest::newRow("only changes: a late reading not kept is a gap")
        << 5 << true << Script{{0}, {5}, {60}, {65, 0x80}} << Gaps{{5'000, 60'000}};
}

void RecorderGapsTest::lateReadings()
{
    QFETCH(int, intervalMs);
    QFETCH(bool, onlyChanges);
    QFETCH(Script, script);
    QFETCH(Gaps, gaps);
    recording::Recorder recorder;
    recorder.setInterval(std::chrono::milliseconds(intervalMs));
    recorder.setOnlyChanges(onlyChanges);
    const Clock::time_point begin = Clock::now();
    recorder.start(begin);
    for (const Step &step : script) {
        if (step.ms < 0) {
            recorder.stop();
            recorder.start(begin);
            continue;
        }
        (void)recorder.add(step.status, begin + std::chrono::milliseconds(step.ms), step.ms);
    }
    QCOMPARE(gapsOf(recorder.gaps()), gaps);
    recorder.clear();
    QVERIFY(recorder.gaps().empty());
    recorder.start(begin + std::chrono::seconds(10));
    (void)recorder.add(0x78, begin + std::chrono::seconds(10), 0);
    QVERIFY(recorder.gaps().empty()); // the first reading of a new recording ends no gap
}

void RecorderGapsTest::writesBelongToTheRecording()
{
    recording::Recorder recorder;
    const Clock::time_point begin = Clock::now();
    recorder.addWrite(0, 1); // before the recording: not kept
    recorder.start(begin);
    recorder.addWrite(0, 2);
    recorder.addWrite(7'000, 3);
    recorder.stop();
    recorder.addWrite(9'000, 4); // in the pause: not kept
    recorder.start(begin);
    recorder.addWrite(12'000, 5);
    QCOMPARE(recorder.writes().size(), 3u);
    QCOMPARE(recorder.writes().at(1), (recording::WriteLog::Write{7'000, 3}));
    QCOMPARE(recorder.writes().last(), (recording::WriteLog::Write{12'000, 5}));
    recorder.clear();
    QVERIFY(recorder.writes().empty());
}

QTEST_GUILESS_MAIN(RecorderGapsTest)
#include "tst_recorder_gaps.moc"
