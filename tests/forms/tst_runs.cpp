// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The runs of "Durchläufe": their sequences on the port, their ends, pausing
// and continuing in every phase, cancelling, and the speed bar's intervals.
// Runs are driven fast with the speed bar ("A" gives 5 ms steps).
#include "test_main.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QElapsedTimer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

using Writes = QList<std::int32_t>;

namespace {

using enum forms::Run;

// Builds an inclusive run of values, counting up or down depending on which end is larger;
// range(254, 0) gives 254, 253, …, 0 (255 values), and range(5, 5) gives just {5}.
Writes range(int from, int to)
{
    Writes values;
    for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1)
        values.append(v);
    return values;
}

// Picks the radio item whose index is the run's underlying enum value, so the order of forms::Run
// must match the order of RadioGroup1's items. The tests expect the choice alone to start the run.
void chooseRun(Windows &w, forms::Run run) { chooseItem(w.ui.RadioGroup1, static_cast<int>(run)); }

// Per fastKey, 'A' on the bar sets the six counting timers to 5 ms, leaves the seventh at 600 ms
// and leaves the bar's position unchanged.
void fast(Windows &w) { QTest::keyClick(w.ui.ScrollBar1, 'A'); }

// Collects each timer's interval in the order timersOf returns them; the tests compare the result
// against seven-entry lists, one entry per timer of the form.
QList<int> intervals(TForm1 &form)
{
    QList<int> values;
    for (toolkit::Timer *timer : timersOf(form))
        values.append(timer->interval());
    return values;
}

// Names every widget that is not in the state a running run needs: inputs and radio groups
// disabled, the controls for stopping, cancelling and speed shown. An empty list means the window
// looks as it should while running, so QVERIFY2 can print the offending widgets.
QStringList runningProblems(Windows &w)
{
    QStringList problems;
    for (QWidget *disabled : std::initializer_list<QWidget *>{w.ui.Ed_Eingabe, w.ui.Btn_Alles_an,
                                                              w.ui.Btn_Alles_aus, w.ui.RadioGroup1,
                                                              w.ui.RadioGroup2})
        if (disabled->isEnabled())
            problems << disabled->objectName() + QStringLiteral(" enabled");
    for (QWidget *shown : std::initializer_list<QWidget *>{w.ui.Btn_Stop, w.ui.Btn_abbrechen,
                                                           w.ui.ScrollBar1, w.ui.Label3, w.ui.Label4})
        if (shown->isHidden())
            problems << shown->objectName() + QStringLiteral(" hidden");
    // "Weiter" belongs to the paused state only; stopAndContinue checks it appears after "Stop".
    if (!w.ui.Btn_weiter->isHidden())
        problems << QStringLiteral("Btn_weiter shown");
    return problems;
}

// The writes since the n-th write of `value`.
Writes writesAfter(const Writes &writes, std::int32_t value, int occurrence)
{
    // Counts down `occurrence` at each match and returns everything after the matching write.
    // Example: writes {1, 256, 0, 256, 0, 1}, value 256, occurrence 2 gives {0, 1}. Fewer matches
    // than asked, or an occurrence below 1, gives an empty list.
    for (qsizetype i = 0; i < writes.size(); ++i)
        if (writes[i] == value && --occurrence == 0)
            return writes.mid(i + 1);
    return {};
}

} // namespace

// Each slot builds its own Windows fixture, so no port writes, boxes or timer settings carry over
// from one test to the next.
class TestRuns : public QObject {
    Q_OBJECT

private slots:
    void upEndsWithItsBox();
    void upDownCountsUpAndDownOnce();
    void endlessUpWrapsThrough256();
    void endlessUpDownTurnsAtBothEnds();
    void randomDrawsBelow255ThroughBothRoads();
    void stopAndContinue_data();
    void stopAndContinue();
    void stopAndContinueRandom();
    void cancel_data();
    void cancel();
    void startingWhileTheFieldShowsOne();
    void runsGoOnWhileTheWindowIsHidden();
    void speedTable_data();
    void speedTable();
    void speedBarByMouse();
    void fastKey_data();
    void fastKey();
    void fastKeyOnlyWithoutAltCtrlOrMeta_data();
    void fastKeyOnlyWithoutAltCtrlOrMeta();
    void firstStepAfter600ms_data();
    void firstStepAfter600ms();
    void fastIntervalsAfterCancelAndRestart();
};

void TestRuns::upEndsWithItsBox()
{
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    bool timerOffAtBox = false;
    std::int32_t portAtBox = -1;
    // The hook samples state at the instant the box appears: the timer must already be off and the
    // port already reset to 0, so the end's reset comes before the box, not after it is closed.
    w.boxes.whenShown = [&](const MessageBoxWatcher::Box &) {
        timerOffAtBox = !w.timers[0]->enabled();
        portAtBox = w.port.registerValue();
    };
    chooseRun(w, Up);
    // The start writes its 1 at once, before any tick.
    QCOMPARE(w.port.writes(), Writes{1});
    QVERIFY2(runningProblems(w).isEmpty(), qPrintable(runningProblems(w).join(u", ")));
    fast(w);
    // Waits until the box has been shown and closed again, so the end's handling after the box has
    // also run before idleProblems is checked.
    QVERIFY(waitFor([&] { return w.boxes.boxes().size() == 1 && !w.boxes.isBoxOpen(); }, 20000));

    // 255 counted values, then the end's single 0; the up run never writes 256.
    QCOMPARE(w.port.writes(), range(1, 255) + Writes{0});
    const MessageBoxWatcher::Box &box = w.boxes.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Fehler 8)"));
    QCOMPARE(box.text, QStringLiteral("Durchlauf abgeschlossen"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY(timerOffAtBox);
    QCOMPARE(portAtBox, 0);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
}

void TestRuns::upDownCountsUpAndDownOnce()
{
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    bool timersOffAtBox = false;
    w.boxes.whenShown = [&](const MessageBoxWatcher::Box &) {
        // UpDown's two phases tick on the second and fifth timers; both must be off when the box
        // shows.
        timersOffAtBox = !w.timers[1]->enabled() && !w.timers[4]->enabled();
    };
    chooseRun(w, UpDown);
    fast(w);
    QVERIFY(waitFor([&] { return w.boxes.boxes().size() == 1 && !w.boxes.isBoxOpen(); }, 30000));

    const Writes expected = range(1, 255) + range(254, 0);
    QCOMPARE(w.port.writes(), expected);
    // 255 values up plus 255 values down make 510 writes; the first is the start's own 1, leaving
    // 509 written by ticks.
    QCOMPARE(w.port.writes().size() - 1, 509); // ticks after the start's 1
    QCOMPARE(w.boxes.boxes().front().caption, QStringLiteral("Fehler 8)"));
    QCOMPARE(w.boxes.boxes().front().text, QStringLiteral("Durchlaufabgeschlossen"));
    QVERIFY(timersOffAtBox);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
}

void TestRuns::endlessUpWrapsThrough256()
{
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    chooseRun(w, EndlessUp);
    fast(w);
    // Waiting for three writes after the second 256 makes sure two whole wraps and the start of a
    // third pass are recorded before cancelling.
    QVERIFY(waitFor([&] { return writesAfter(w.port.writes(), 256, 2).size() >= 3; }, 30000));
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);

    const Writes writes = w.port.writes();
    // 256 is shown and written for an instant at each wrap, then 0, 1, 2, ...
    QCOMPARE(writes.mid(0, 257), range(1, 256) + Writes{0});
    // Between the two wraps one full pass is recorded: 0, then 1 to 256, then 0 again, 258 writes.
    QCOMPARE(writesAfter(writes, 256, 1).mid(0, 258), Writes{0} + range(1, 256) + Writes{0});
    QCOMPARE(writesAfter(writes, 256, 2).mid(0, 3), (Writes{0, 1, 2}));
    // Cancelling writes a final 0 even though the run never ends by itself.
    QCOMPARE(writes.last(), 0);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
}

void TestRuns::endlessUpDownTurnsAtBothEnds()
{
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    chooseRun(w, EndlessUpDown);
    // Index 5 is the down phase's timer; it already carries the bar's 600 ms before it ever runs.
    QCOMPARE(w.timers[5]->interval(), 600); // both phases at the bar's speed
    fast(w);
    // Two writes after the second 255 mean the second top turn has been passed and the down phase
    // is counting again.
    QVERIFY(waitFor([&] { return writesAfter(w.port.writes(), 255, 2).size() >= 2; }, 30000));
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);

    const Writes writes = w.port.writes();
    // The turns repeat no end value: after 0 the next is 1, and after 255 the next is 254.
    const Writes cycle = range(1, 255) + range(254, 0) + range(1, 255) + Writes{254, 253};
    QCOMPARE(writes.mid(0, cycle.size()), cycle);
    // Neither end is overstepped: no wrap to 256 as in Endlos Rauf, and nothing below 0.
    QVERIFY(!writes.contains(256));
    QVERIFY(!writes.contains(-1));
}

void TestRuns::randomDrawsBelow255ThroughBothRoads()
{
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, Random);
    // End moves the bar to position 11, 40 ms per tick, so that 30 writes arrive quickly. The port
    // is cleared only after that, so only draws are counted.
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End);
    w.port.clear();
    QVERIFY(waitFor([&] { return w.port.writes().size() >= 30; }, 20000));
    const qsizetype beforeCancel = w.port.writes().size();
    // Read before cancelling, because whether the cancel writes its 0 depends on what the field
    // showed at that moment.
    const bool fieldShowedZero = w.ui.Ed_Eingabe->text() == u"0";
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);

    // The cancel writes 0 unless the last draw left the field at "0".
    Writes writes = w.port.writes();
    QCOMPARE(writes.mid(beforeCancel), fieldShowedZero ? Writes{} : Writes{0});
    // Drops the cancel's write so that only the draws remain to be parsed.
    writes.resize(beforeCancel);
    // Each tick writes its draw straight away; the field writes it once more
    // unless it already showed that number.
    QString field = QStringLiteral("1");
    qsizetype i = 0;
    int ticks = 0;
    // Each draw takes one write, or two when it differs from the field. Example: field "1", writes
    // {7, 7, 7, 3, 3}: 7 differs, so its pair is consumed; the next 7 equals the field and stands
    // alone; then 3 differs and is paired; this makes 3 ticks.
    while (i < writes.size()) {
        const std::int32_t draw = writes[i];
        // Draws stay between 0 and 254; 255 never appears.
        QVERIFY2(draw >= 0 && draw <= 254, qPrintable(QString::number(draw)));
        if (QString::number(draw) != field) {
            QVERIFY2(i + 1 < writes.size() && writes[i + 1] == draw, "no second write through the field");
            ++i;
        }
        field = QString::number(draw);
        ++i;
        ++ticks;
    }
    // At most two writes per tick means 30 or more writes hold at least 15 ticks, so this bound
    // always has room.
    QVERIFY(ticks >= 10);
}

void TestRuns::stopAndContinue_data()
{
    QTest::addColumn<forms::Run>("run");
    QTest::addColumn<int>("pauseAt");    // pause after this value was written ...
    QTest::addColumn<int>("occurrence"); // ... for the n-th time
    QTest::addColumn<Writes>("next");    // the first writes after "Weiter"

    QTest::newRow("Rauf") << Up << 100 << 1 << Writes{101, 102};
    QTest::newRow("Rauf/Runter on its way up") << UpDown << 100 << 1 << Writes{101, 102};
    // 200 is written twice in UpDown, once on the way up and once on the way down; the second
    // occurrence pauses in the down phase.
    QTest::newRow("Rauf/Runter on its way down goes on down") << UpDown << 200 << 2 << Writes{199, 198};
    // 255 is written once, as the last value of the up phase; the pause lands right after the
    // turn, and "Weiter" must continue downward.
    QTest::newRow("Rauf/Runter right after its turn goes down from 255")
        << UpDown << 255 << 1 << Writes{254, 253};
    QTest::newRow("Endlos Rauf") << EndlessUp << 100 << 1 << Writes{101, 102};
    QTest::newRow("Endlos Rauf/Runter on its way up") << EndlessUpDown << 100 << 1 << Writes{101, 102};
    QTest::newRow("Endlos Rauf/Runter on its way down") << EndlessUpDown << 200 << 2 << Writes{199, 198};
    QTest::newRow("Endlos Rauf/Runter right after its top turn")
        << EndlessUpDown << 255 << 1 << Writes{254, 253};
    // 0 first appears at the bottom turn, since the start writes 1 and not 0; resuming there must
    // climb again.
    QTest::newRow("Endlos Rauf/Runter right after its bottom turn")
        << EndlessUpDown << 0 << 1 << Writes{1, 2};
}

void TestRuns::stopAndContinue()
{
    QFETCH(forms::Run, run);
    QFETCH(int, pauseAt);
    QFETCH(int, occurrence);
    QFETCH(Writes, next);

    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    // At the chosen write the user slows the bar down, so that "Stop" surely
    // comes before the next tick.
    bool reached = false;
    int seen = 0;
    w.port.onWrite = [&](std::int32_t value) {
        // The reached flag keeps the hook from firing twice. Home moves the bar to position 1
        // (2000 ms), which leaves ample time for the Stop click before the next tick.
        if (value == pauseAt && ++seen == occurrence && !reached) {
            reached = true;
            QTest::keyClick(w.ui.ScrollBar1, Qt::Key_Home);
        }
    };
    chooseRun(w, run);
    fast(w);
    QVERIFY(waitFor([&] { return reached; }, 30000));
    QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
    QVERIFY(w.ui.Btn_Stop->isHidden());
    QVERIFY(!w.ui.Btn_weiter->isHidden());
    const Writes paused = w.port.writes();
    // The last write is still the chosen value, proving no tick slipped in between the hook and
    // "Stop".
    QCOMPARE(paused.last(), pauseAt);

    // At 5 ms, 100 ms would allow about 20 ticks, so an unchanged write list shows that speeding
    // up the bar does not restart a paused run.
    fast(w);
    QTest::qWait(100);
    QCOMPARE(w.port.writes(), paused); // nothing steps while paused

    QTest::mouseClick(w.ui.Btn_weiter, Qt::LeftButton);
    QVERIFY(!w.ui.Btn_Stop->isHidden());
    QVERIFY(w.ui.Btn_weiter->isHidden());
    // The 5 ms set just before still applies after "Weiter", so the expected writes come quickly.
    QVERIFY(waitFor([&] { return w.port.writes().size() >= paused.size() + next.size(); }, 10000));
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
    QCOMPARE(w.port.writes().mid(paused.size(), next.size()), next);
    // No wrap happens in any row, not even in the endless runs, since each is cancelled long
    // before 256.
    QVERIFY(!w.port.writes().contains(256));
    // Finite runs are cancelled before their end, so no box is shown.
    QVERIFY(w.boxes.boxes().isEmpty());
}

void TestRuns::stopAndContinueRandom()
{
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, Random);
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End);
    QVERIFY(waitFor([&] { return w.port.writes().size() >= 6; }, 10000));
    QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
    const qsizetype paused = w.port.writes().size();
    // At 40 ms a tick, 300 ms would allow several draws; none may come while paused.
    QTest::qWait(300);
    QCOMPARE(w.port.writes().size(), paused);
    QTest::mouseClick(w.ui.Btn_weiter, Qt::LeftButton);
    QVERIFY(waitFor([&] { return w.port.writes().size() >= paused + 4; }, 10000));
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
}

void TestRuns::cancel_data()
{
    QTest::addColumn<forms::Run>("run");
    QTest::addColumn<bool>("paused");
    // Zero means the bar is sped up with 'A'; any other value is the key sent to the bar instead.
    QTest::addColumn<int>("speedKey");
    QTest::newRow("Rauf while running") << Up << false << 0;
    QTest::newRow("Rauf/Runter while paused") << UpDown << true << 0;
    QTest::newRow("Endlos Rauf/Runter after moving the bar") << EndlessUpDown << false << int(Qt::Key_End);
    QTest::newRow("Zufall while paused after moving the bar") << Random << true << int(Qt::Key_End);
}

void TestRuns::cancel()
{
    QFETCH(forms::Run, run);
    QFETCH(bool, paused);
    QFETCH(int, speedKey);
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, run);
    if (speedKey)
        QTest::keyClick(w.ui.ScrollBar1, Qt::Key(speedKey));
    else
        fast(w);
    QVERIFY(waitFor([&] { return w.port.writes().size() >= 8; }, 10000));
    if (paused)
        QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);

    // Cancelling from either state, running or paused, ends with a 0 on the port.
    QCOMPARE(w.port.writes().last(), 0);
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
    // Cancelling after the bar was moved by a key resets all seven timers to 600 ms. After 'A'
    // alone the 5 ms stay, as fastIntervalsAfterCancelAndRestart shows.
    if (speedKey)
        QCOMPARE(intervals(w.form1), QList<int>(7, 600));
    const qsizetype done = w.port.writes().size();
    // No timer may still tick once the run is cancelled.
    QTest::qWait(100);
    QCOMPARE(w.port.writes().size(), done);
    // The window is usable again: a new run starts.
    chooseRun(w, EndlessUp);
    QVERIFY(runningProblems(w).isEmpty());
}

void TestRuns::startingWhileTheFieldShowsOne()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("1"));
    w.port.clear();
    chooseRun(w, Up);
    // When the field already reads "1", the start writes nothing, and the first write is the first
    // tick's 2.
    QCOMPARE(w.port.writes(), Writes{});
    fast(w);
    QVERIFY(waitFor([&] { return !w.port.writes().isEmpty(); }));
    QCOMPARE(w.port.writes().front(), 2);
}

void TestRuns::runsGoOnWhileTheWindowIsHidden()
{
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, EndlessUp);
    fast(w);
    // Hiding the form that owns the timers while the other window is shown must not stop the
    // ticks; more than ten further writes are required.
    w.form1.hide();
    w.form2.show();
    const qsizetype before = w.port.writes().size();
    QVERIFY(waitFor([&] { return w.port.writes().size() > before + 10; }));
}

void TestRuns::speedTable_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("interval");
    // Interval per bar position 1 to 11; position 6, the start position, is 600 ms.
    const std::array<int, 11> table{2000, 1500, 1350, 1000, 780, 600, 370, 280, 190, 100, 40};
    for (int position = 1; position <= 11; ++position)
        QTest::addRow("position %d", position) << position << table[position - 1];
}

void TestRuns::speedTable()
{
    QFETCH(int, position);
    QFETCH(int, interval);
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, EndlessUpDown);
    // Home sets position 1, and each Right adds one, so position p is reached with p − 1 steps.
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_Home);
    for (int i = 1; i < position; ++i)
        QTest::keyClick(w.ui.ScrollBar1, Qt::Key_Right);
    QCOMPARE(w.ui.ScrollBar1->position(), position);
    // Every one of the seven timers takes the new interval, not only the one that is running.
    QCOMPARE(intervals(w.form1), QList<int>(7, interval));
    // The running timer started its new period at once.
    QVERIFY(w.timers[3]->remainingTime() <= interval);
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
    QCOMPARE(intervals(w.form1), QList<int>(7, 600));
}

void TestRuns::speedBarByMouse()
{
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, Up);
    toolkit::ScrollBar *bar = w.ui.ScrollBar1;
    // A click on the right arrow is one position faster.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
    QCOMPARE(bar->position(), 7);
    // Position 7 maps to 370 ms in the speed table.
    QCOMPARE(w.timers[0]->interval(), 370);

    // Dragging the thumb to the left end passes the stages on the way.
    QStyleOptionSlider option;
    // Rebuilding the bar's style option lets the style report the thumb rectangle exactly where
    // the bar draws it.
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->position();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    // Moving in 4-pixel steps passes through every intermediate position before the release at the
    // left edge.
    for (int x = thumb.center().x(); x >= 0; x -= 4)
        QTest::mouseMove(bar, QPoint(x, thumb.center().y()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(0, thumb.center().y()));
    QCOMPARE(bar->position(), 1);
    // Position 1 gives 2000 ms on all seven timers.
    QCOMPARE(intervals(w.form1), QList<int>(7, 2000));
}

// "Zufall" started, and the speed bar moved by the keyboard to both ends and
// back to its start position, so that it has the focus and 600 ms again.
void startRandomWithBarMovedBack(Windows &w)
{
    chooseRun(w, Random);
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End);
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_Home);
    // From position 1, five steps reach the start position 6 again.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.ui.ScrollBar1, Qt::Key_Right);
}

void TestRuns::fastKey_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<QList<int>>("expected");
    // Only the six counting timers switch to 5 ms; the seventh, "Zufall"'s drawing timer, keeps
    // 600 ms.
    QTest::newRow("upper-case A") << 'A' << QList<int>{5, 5, 5, 5, 5, 5, 600};
    QTest::newRow("lower-case a changes nothing") << 'a' << QList<int>(7, 600);
    QTest::newRow("other character changes nothing") << 'x' << QList<int>(7, 600);
}

void TestRuns::fastKey()
{
    QFETCH(char, key);
    QFETCH(QList<int>, expected);
    Windows w;
    QVERIFY(w.ready());
    startRandomWithBarMovedBack(w);
    QCOMPARE(w.ui.ScrollBar1->position(), 6);
    QTest::keyClick(w.ui.ScrollBar1, key);
    QCOMPARE(intervals(w.form1), expected);
    // The fast key changes the intervals without moving the bar.
    QCOMPARE(w.ui.ScrollBar1->position(), 6);
}

void TestRuns::fastKeyOnlyWithoutAltCtrlOrMeta_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("expected");
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Shift+A") << shift << QList<int>{5, 5, 5, 5, 5, 5, 600};
    // With no modifier but the event text "A", the character alone decides, as with Caps Lock on.
    QTest::newRow("A with Caps Lock") << int(Qt::NoModifier) << QList<int>{5, 5, 5, 5, 5, 5, 600};
    // Alt, Ctrl or Meta alongside Shift blocks the fast step; Shift by itself does not.
    QTest::newRow("Alt+Shift+A") << (shift | int(Qt::AltModifier)) << QList<int>(7, 600);
    QTest::newRow("Ctrl+Shift+A") << (shift | int(Qt::ControlModifier)) << QList<int>(7, 600);
    QTest::newRow("Meta+Shift+A") << (shift | int(Qt::MetaModifier)) << QList<int>(7, 600);
}

void TestRuns::fastKeyOnlyWithoutAltCtrlOrMeta()
{
    QFETCH(int, modifiers);
    QFETCH(QList<int>, expected);
    Windows w;
    QVERIFY(w.ready());
    startRandomWithBarMovedBack(w);
    // The text is passed explicitly, so the event carries "A" whatever modifiers are set.
    QTest::sendKeyEvent(QTest::KeyAction::Click, w.ui.ScrollBar1, Qt::Key_A, QStringLiteral("A"),
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(intervals(w.form1), expected);
    QCOMPARE(w.ui.ScrollBar1->position(), 6);
}

void TestRuns::firstStepAfter600ms_data()
{
    QTest::addColumn<forms::Run>("run");
    QTest::addColumn<int>("timer");
    // The timer column counts from 1, as the timers' own names do; it is turned into a list index
    // below.
    QTest::newRow("Rauf on Timer1") << Up << 1;
    QTest::newRow("Endlos Rauf on Timer3") << EndlessUp << 3;
    QTest::newRow("Zufall on Timer7") << Random << 7;
}

// The start enables the timer and then sets 600 ms, a change that starts the
// period anew: the first step comes 600 ms after the start, not after the
// 1000 ms the timer had when it was enabled.
void TestRuns::firstStepAfter600ms()
{
    QFETCH(forms::Run, run);
    QFETCH(int, timer);
    Windows w;
    QVERIFY(w.ready());
    toolkit::Timer *ticking = w.timers[static_cast<std::size_t>(timer - 1)];
    // Before any start, every timer has 1000 ms.
    QCOMPARE(ticking->interval(), 1000);
    QElapsedTimer clock;
    int firstStepAt = -1;
    // The second write is the first tick, since the first write is the start's own 1.
    w.port.onWrite = [&](std::int32_t) {
        if (firstStepAt < 0 && w.port.writes().size() >= 2)
            firstStepAt = static_cast<int>(clock.elapsed());
    };
    w.port.clear();
    clock.start();
    chooseRun(w, run);
    QCOMPARE(w.port.writes().size(), 1); // the start's own "1"
    QCOMPARE(ticking->interval(), 600);
    const int remaining = ticking->remainingTime();
    // Above 400 ms leaves room for the time spent starting; at most 600 ms shows the period
    // restarted under the new interval.
    QVERIFY2(remaining > 400 && remaining <= 600, qPrintable(QString::number(remaining)));
    QVERIFY(waitFor([&] { return firstStepAt >= 0; }, 10000));
    // A fact of order, whatever the machine's load: not before the 600 ms.
    QVERIFY2(firstStepAt >= 590, qPrintable(QString::number(firstStepAt)));
    // The hook refers to locals declared after w, which are destroyed before w, so it is cleared
    // while they still exist.
    w.port.onWrite = nullptr;
    qInfo("first step %d ms after the start", firstStepAt);
}

void TestRuns::fastIntervalsAfterCancelAndRestart()
{
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, EndlessUpDown);
    fast(w);
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
    // The bar stood at 6: cancelling is no change of it, the 5 ms stay
    // (Timer7, never started, still has its 1000 ms).
    QCOMPARE(intervals(w.form1), (QList<int>{5, 5, 5, 5, 5, 5, 1000}));

    chooseRun(w, EndlessUpDown);
    // A fresh start sets 600 ms again on both phase timers, replacing the 5 ms left over from
    // before.
    QCOMPARE(w.timers[3]->interval(), 600);
    QCOMPARE(w.timers[5]->interval(), 600);
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);

    chooseRun(w, UpDown);
    // UpDown's phases use the second and fifth timers, and both are reset to 600 ms at its start.
    QCOMPARE(w.timers[1]->interval(), 600);
    QCOMPARE(w.timers[4]->interval(), 600);
}

VELKAN_TEST_MAIN(TestRuns)
#include "tst_runs.moc"
