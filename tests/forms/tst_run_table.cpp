// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The runs of the run table played by the real RunPlayer on its timers, at
// 1 ms a tick: each run from "1" gives the described numbers, turns and ends,
// pauses and goes on where it stopped; every timer belongs to one phase; the
// speed table gives the start and fast intervals.
#include "forms/run_player.h"
#include "forms/runs.h"
#include "message_box_watcher.h"
#include "test_main.h"
#include "toolkit/conversion/str_to_int.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/spin_edit.h"
#include "wait_for.h"

#include <QTest>
#include <set>

using forms::AtLimit;
using forms::Run;

namespace {

// A value field and a cancel button as the output window has them, with the
// player on them; the numbers each tick assigns to the field (a wrap's 0
// included) and the boxes shown are noted.
struct Player {
    toolkit::SpinEdit field;
    toolkit::Button cancelButton;
    MessageBoxWatcher boxes;
    forms::RunPlayer player{field, cancelButton, [] {}, nullptr};
    QList<int> numbers;
    int cancels = 0;

    Player()
    {
        field.assign(QStringLiteral("1"));
        field.onChange.connect([this] { numbers.append(toolkit::StrToInt(field.text())); });
        cancelButton.onClick.connect([this] {
            ++cancels;
            player.cancel();
        });
    }

    // Starts `run` at the speed bar's fastest setting the timers take.
    void start(Run run)
    {
        player.start(run);
        player.setInterval(1);
    }

    // Plays until `count` numbers have been assigned or the run has ended
    // with its box; the run is cancelled then.
    [[nodiscard]] bool playFor(qsizetype count)
    {
        const bool reached = waitFor([&] { return numbers.size() >= count || !boxes.boxes().isEmpty(); }, 60'000);
        player.cancel();
        return reached;
    }
};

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
    void pausedRunGoesOnInItsPhase();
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
    // The field goes back to 0 at the end, where it is not there already.
    QTest::newRow("Rauf") << Run::Up << range(2, 255) + QList<int>{0} << QStringLiteral("Durchlauf abgeschlossen");
    QTest::newRow("Rauf/Runter") << Run::UpDown << range(2, 255) + range(254, 0)
                                 << QStringLiteral("Durchlaufabgeschlossen");
}

void TestRunTable::finiteRunsEndWithTheirBox()
{
    QFETCH(Run, run);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);
    Player p;
    p.start(run);
    QVERIFY(p.playFor(2000));
    QCOMPARE(p.boxes.boxes().size(), 1);
    QCOMPARE(p.boxes.boxes()[0].caption, QStringLiteral("Fehler 8)"));
    QCOMPARE(p.boxes.boxes()[0].text, text);
    QCOMPARE(p.numbers, numbers);
    QCOMPARE(p.cancels, 1); // the box closed, the cancel button's click
    QVERIFY(!QTest::qWaitFor([&] { return p.numbers.size() > numbers.size(); }, 50));
}

void TestRunTable::endlessUpWrapsThrough256()
{
    Player p;
    p.start(Run::EndlessUp);
    QVERIFY(p.playFor(600));
    QCOMPARE(p.numbers.mid(0, 257), range(2, 256) + QList<int>({0, 1}));
    QCOMPARE(p.numbers.mid(0, 600).count(256), 2);
    QVERIFY(p.boxes.boxes().isEmpty());
}

void TestRunTable::endlessUpDownTurnsAtBothEnds()
{
    Player p;
    p.start(Run::EndlessUpDown);
    const QList<int> turns = range(2, 255) + range(254, 0) + range(1, 255) + range(254, 200);
    QVERIFY(p.playFor(turns.size()));
    QCOMPARE(p.numbers.mid(0, turns.size()), turns);
    QVERIFY(p.boxes.boxes().isEmpty());
}

// "Stop" keeps the phase that ran, "Weiter" goes on in it: paused on the
// way down, the run goes on down.
void TestRunTable::pausedRunGoesOnInItsPhase()
{
    Player p;
    p.start(Run::EndlessUpDown);
    QVERIFY(waitFor([&] { return p.numbers.size() >= 258; }, 60'000)); // up to 255, then down
    p.player.pause(Run::EndlessUpDown);
    const qsizetype paused = p.numbers.size();
    const int at = p.numbers.last();
    QVERIFY(!QTest::qWaitFor([&] { return p.numbers.size() > paused; }, 50));
    p.player.resume();
    QVERIFY(p.playFor(paused + 3));
    QCOMPARE(p.numbers.mid(paused, 3), (QList<int>{at - 1, at - 2, at - 3}));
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

VELKAN_TEST_MAIN(TestRunTable)
#include "tst_run_table.moc"
