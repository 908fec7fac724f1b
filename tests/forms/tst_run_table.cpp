// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The run table on its own, without a window: each run played on paper from
// "1" gives the described numbers, turns and ends; every timer belongs to one
// phase; the speed table gives the start and fast intervals.
#include "forms/runs.h"

#include <QTest>
#include <set>

using forms::AtLimit;
using forms::Run;

namespace {

// What a run makes of the field's number, tick by tick, from its start at 1:
// the numbers assigned (a wrap's 0 included) and the box text where it finishes.
struct Played {
    QList<int> numbers;
    QString finishedText;
    int turns = 0;
};

Played play(Run run, int ticks)
{
    const forms::RunPhases &phases = forms::phasesOf(run);
    Played played;
    std::size_t current = 0;
    int number = 1;
    for (int i = 0; i < ticks && played.finishedText.isEmpty(); ++i) {
        const forms::Phase &phase = phases.phases[current];
        if (phase.step == 0)
            break;
        number += phase.step;
        played.numbers.append(number);
        if (!phase.reached(number))
            continue;
        switch (phase.atLimit) {
        case AtLimit::HandOver:
            current = (current + 1) % phases.count;
            ++played.turns;
            break;
        case AtLimit::Wrap:
            number = 0;
            played.numbers.append(0);
            break;
        case AtLimit::Finish:
            played.finishedText = QString::fromUtf16(phase.finishedText);
            break;
        case AtLimit::Never:
            break;
        }
    }
    return played;
}

QList<int> range(int from, int to)
{
    QList<int> values;
    for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1)
        values.append(v);
    return values;
}

} // namespace

class TestRunTable : public QObject {
    Q_OBJECT

private slots:
    void finiteRunsEndWithTheirBox_data();
    void finiteRunsEndWithTheirBox();
    void endlessUpWrapsThrough256();
    void endlessUpDownTurnsAtBothEnds();
    void everyTimerInOnePhase();
    void onlyTheCountingTimersTakeTheFastStep();
    void itemIndexes();
    void speedTable();
};

void TestRunTable::finiteRunsEndWithTheirBox_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("Rauf") << Run::Up << range(2, 255) << QStringLiteral("Durchlauf abgeschlossen");
    QTest::newRow("Rauf/Runter") << Run::UpDown << range(2, 255) + range(254, 0)
                                 << QStringLiteral("Durchlaufabgeschlossen");
}

void TestRunTable::finiteRunsEndWithTheirBox()
{
    QFETCH(Run, run);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);
    const Played played = play(run, 2000);
    QCOMPARE(played.numbers, numbers);
    QCOMPARE(played.finishedText, text);
    QCOMPARE(QString::fromUtf16(forms::kFinishedCaption), QStringLiteral("Fehler 8)"));
}

void TestRunTable::endlessUpWrapsThrough256()
{
    const Played played = play(Run::EndlessUp, 600);
    QCOMPARE(played.numbers.mid(0, 257), range(2, 256) + QList<int>({0, 1}));
    QVERIFY(played.finishedText.isEmpty());
    QCOMPARE(played.numbers.count(256), 2);
}

void TestRunTable::endlessUpDownTurnsAtBothEnds()
{
    const Played played = play(Run::EndlessUpDown, 254 + 255 + 255);
    QCOMPARE(played.numbers, range(2, 255) + range(254, 0) + range(1, 255));
    QCOMPARE(played.turns, 3);
    QVERIFY(played.finishedText.isEmpty());
}

void TestRunTable::everyTimerInOnePhase()
{
    std::set<int> timers;
    int phases = 0;
    for (const forms::RunPhases &run : forms::kRuns)
        for (const forms::Phase &phase : run.all()) {
            ++phases;
            timers.insert(phase.timer);
            QVERIFY(phase.timer >= 0 && phase.timer < forms::kTimerCount);
            QCOMPARE(phase.atLimit == AtLimit::Finish, phase.finishedText != nullptr);
        }
    QCOMPARE(phases, forms::kTimerCount);
    QCOMPARE(static_cast<int>(timers.size()), forms::kTimerCount);
    // "Zufall" has one phase, which draws instead of counting.
    QCOMPARE(forms::phasesOf(Run::Random).count, std::size_t{1});
    QCOMPARE(forms::phasesOf(Run::Random).phases[0].step, 0);
}

void TestRunTable::onlyTheCountingTimersTakeTheFastStep()
{
    for (int timer = 0; timer < forms::kTimerCount; ++timer)
        QCOMPARE(forms::counts(timer), timer != forms::phasesOf(Run::Random).phases[0].timer);
}

void TestRunTable::itemIndexes()
{
    QCOMPARE(forms::runAt(-1), std::nullopt);
    QCOMPARE(forms::runAt(0), std::optional<Run>(Run::Up));
    QCOMPARE(forms::runAt(4), std::optional<Run>(Run::Random));
    QCOMPARE(forms::runAt(5), std::nullopt);
}

void TestRunTable::speedTable()
{
    QCOMPARE(forms::speed::kStartPosition, 6);
    QCOMPARE(forms::speed::kStartInterval, 600);
    QCOMPARE(forms::speed::kFastInterval, 5);
    QCOMPARE(forms::speed::intervalAt(1), std::optional<int>(2000));
    QCOMPARE(forms::speed::intervalAt(11), std::optional<int>(40));
    QCOMPARE(forms::speed::intervalAt(0), std::nullopt);
    QCOMPARE(forms::speed::intervalAt(12), std::nullopt);
}

QTEST_GUILESS_MAIN(TestRunTable)
#include "tst_run_table.moc"
