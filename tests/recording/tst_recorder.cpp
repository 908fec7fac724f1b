// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recorder with and without "Nur Änderungen": which readings it keeps,
// their times, pausing, going on and emptying.
#include "recording/recorder.h"

#include <QTest>

using recording::Recorder;
using recording::Sample;
using namespace std::chrono_literals;

class TestRecorder : public QObject {
    Q_OBJECT

private slots:
    // Readings are spaced 5 ms apart, and times are expected in whole ms after start.
    void recorder_data();
    void recorder();
    void recorderPauseContinueClear();
};

void TestRecorder::recorder_data()
{
    QTest::addColumn<bool>("onlyChanges");
    QTest::addColumn<QList<int>>("readings"); // one every 5 ms
    QTest::addColumn<QList<int>>("keptBytes");
    QTest::addColumn<QList<int>>("keptTimes");

    const QList<int> readings{127, 127, 135, 135, 135, 143, 127, 127};
    QTest::newRow("every reading") << false << readings << readings
                                   << QList<int>{0, 5, 10, 15, 20, 25, 30, 35};
    // In "only changes", a reading equal to the one before it is dropped: 127 at 0, 135 at 10, 143
    // at 25 and 127 at 30 are kept, while the repeats at 5, 15, 20 and 35 are not.
    QTest::newRow("only changes") << true << readings << QList<int>{127, 135, 143, 127}
                                  << QList<int>{0, 10, 25, 30};
    // The first reading is kept even though nothing has changed yet.
    QTest::newRow("only changes, never a change") << true << QList<int>{7, 7, 7} << QList<int>{7}
                                                  << QList<int>{0};
}

void TestRecorder::recorder()
{
    QFETCH(bool, onlyChanges);
    QFETCH(QList<int>, readings);
    QFETCH(QList<int>, keptBytes);
    QFETCH(QList<int>, keptTimes);

    Recorder recorder;
    recorder.setOnlyChanges(onlyChanges);
    // Times are measured from start(), so a zero time_point serves as the origin.
    const Recorder::Clock::time_point begin{};
    recorder.start(begin);
    for (qsizetype i = 0; i < readings.size(); ++i)
        recorder.add(std::uint8_t(readings[i]), begin + i * 5ms, std::int32_t(1000 + i));
    QList<int> bytes;
    QList<int> times;
    for (const Sample &sample : recorder.samples()) {
        bytes << sample.status;
        // elapsedUs is in µs, so dividing by 1000 gives the ms in the expected list.
        times << int(sample.elapsedUs / 1000);
    }
    QCOMPARE(bytes, keptBytes);
    QCOMPARE(times, keptTimes);
    QVERIFY(recorder.unsaved());
}

void TestRecorder::recorderPauseContinueClear()
{
    Recorder recorder;
    const Recorder::Clock::time_point t0{};
    // add() refuses readings until start() has been called, and again after stop().
    QVERIFY(!recorder.add(1, t0, 0)); // not started
    recorder.start(t0 + 100ms);
    QVERIFY(recorder.add(1, t0 + 110ms, 0));
    recorder.stop();
    QVERIFY(!recorder.add(2, t0 + 120ms, 0));
    // Marking every sample as saved clears unsaved() until a new reading arrives.
    recorder.markSaved(recorder.samples().size());
    QVERIFY(!recorder.unsaved());
    recorder.start(t0 + 500ms); // continues: times still from the first start
    QVERIFY(recorder.add(3, t0 + 510ms, 0));
    QVERIFY(recorder.unsaved());
    QCOMPARE(recorder.samples().size(), 2u);
    // The reading refused at 120 ms is not counted, and 510 - 100 = 410 ms gives 410'000 µs.
    QCOMPARE(recorder.samples().back().elapsedUs, 410'000);

    recorder.clear();
    QVERIFY(recorder.samples().empty());
    QVERIFY(!recorder.unsaved());
    QVERIFY(recorder.recording()); // emptying does not stop it
    QVERIFY(recorder.add(4, t0 + 900ms, 0));
    // After clear(), the first reading, at 900 ms, gets elapsed time 0.
    QCOMPARE(recorder.samples().back().elapsedUs, 0); // a new recording begins
}

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
