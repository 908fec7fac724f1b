// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timer's rules: its defaults, which changes restart the period, ticks,
// its grid, and what a stall does.
#include "message_box_watcher.h"
#include "test_main.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/time/timer.h"
#include "wait_for.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

class TestTimer : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void sameValueKeepsPeriod_data();
    void sameValueKeepsPeriod();
    void realChangeRestartsPeriod_data();
    void realChangeRestartsPeriod();
    void ticksWhileEnabledOnly();
    void intervalChangeWhileDisabledDoesNotStart();
    void exceptionInTickIsShownAndTimerGoesOn();
    void ticksInsideModalBox();
    void stallDropsMissedTicksAndKeepsGrid_data();
    void stallDropsMissedTicksAndKeepsGrid();
    void workAfterLateTickKeepsHalfInterval_data();
    void workAfterLateTickKeepsHalfInterval();
    void handlerRestartStartsNewGrid();
    void descriptorsCloseWithTheTimers();
};

namespace {

struct TickCounter {
    int ticks = 0;
    void tick() { ++ticks; }
};

} // namespace

void TestTimer::defaults()
{
    toolkit::Timer timer;
    QCOMPARE(timer.interval(), 1000);
    QVERIFY(!timer.enabled());
    QCOMPARE(timer.remainingTime(), -1);
}

void TestTimer::sameValueKeepsPeriod_data()
{
    QTest::addColumn<bool>("viaInterval");
    QTest::newRow("interval set to the one it has") << true;
    QTest::newRow("enabled again while enabled") << false;
}

void TestTimer::sameValueKeepsPeriod()
{
    QFETCH(bool, viaInterval);
    // A period long enough that a loaded machine's late return from the wait
    // does not reach its end.
    toolkit::Timer timer;
    timer.setInterval(4000);
    timer.setEnabled(true);
    QTest::qWait(150);
    if (viaInterval)
        timer.setInterval(4000);
    else
        timer.setEnabled(true);
    // At least 150 ms of the period are gone; a restart would show ~4000 again.
    QVERIFY2(timer.remainingTime() <= 3850, qPrintable(QString::number(timer.remainingTime())));
}

void TestTimer::realChangeRestartsPeriod_data()
{
    QTest::addColumn<bool>("viaInterval");
    QTest::newRow("interval changed") << true;
    QTest::newRow("disabled and enabled") << false;
}

void TestTimer::realChangeRestartsPeriod()
{
    QFETCH(bool, viaInterval);
    toolkit::Timer timer;
    timer.setInterval(4000);
    timer.setEnabled(true);
    QTest::qWait(150);
    if (viaInterval) {
        timer.setInterval(5000);
    } else {
        timer.setEnabled(false);
        QCOMPARE(timer.remainingTime(), -1);
        timer.setInterval(5000);
        timer.setEnabled(true);
    }
    // Kept, the period would have at most 3850 ms left.
    QVERIFY2(timer.remainingTime() > 4000, qPrintable(QString::number(timer.remainingTime())));
}

void TestTimer::ticksWhileEnabledOnly()
{
    TickCounter counter;
    toolkit::Timer timer;
    timer.onTimer.connect(&counter, &TickCounter::tick);
    timer.setInterval(5);
    QTest::qWait(30);
    QCOMPARE(counter.ticks, 0);

    timer.setEnabled(true);
    QTRY_VERIFY(counter.ticks >= 3);
    timer.setEnabled(false);
    const int ticks = counter.ticks;
    QTest::qWait(30);
    QCOMPARE(counter.ticks, ticks);
}

void TestTimer::intervalChangeWhileDisabledDoesNotStart()
{
    toolkit::Timer timer;
    timer.setInterval(5);
    QCOMPARE(timer.remainingTime(), -1);
    QCOMPARE(timer.interval(), 5);
}

namespace {

struct Failing {
    int ticks = 0;
    void tick()
    {
        ++ticks;
        throw std::runtime_error("Nicht genügend Timer verfügbar");
    }
};

} // namespace

void TestTimer::exceptionInTickIsShownAndTimerGoesOn()
{
    MessageBoxWatcher watcher;
    Failing failing;
    toolkit::Timer timer;
    timer.onTimer.connect(&failing, &Failing::tick);
    timer.setInterval(5);
    timer.setEnabled(true);
    QTRY_VERIFY(failing.ticks >= 2);
    timer.setEnabled(false);
    QTRY_VERIFY(!watcher.isBoxOpen());
    QVERIFY(!watcher.boxes().isEmpty());
    const MessageBoxWatcher::Box &box = watcher.boxes().front();
    QCOMPARE(box.text, QStringLiteral("Nicht genügend Timer verfügbar."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons.size(), 1);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

[[nodiscard]] double msBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Keeps the thread busy, as a stopped process or a slow handler would.
void busyFor(double milliseconds)
{
    const auto start = SteadyClock::now();
    while (msBetween(start, SteadyClock::now()) < milliseconds) {
    }
}

// How far each time lies from the nearest point of the grid `start + k * interval`.
[[nodiscard]] std::vector<double> offsetsFromGrid(const std::vector<SteadyClock::time_point> &times,
                                                  SteadyClock::time_point start, double interval)
{
    std::vector<double> offsets;
    for (const auto &time : times) {
        const double since = msBetween(start, time);
        offsets.push_back(since - interval * std::round(since / interval));
    }
    return offsets;
}

[[nodiscard]] double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void TestTimer::ticksInsideModalBox()
{
    MessageBoxWatcher watcher(300);
    TickCounter counter;
    toolkit::Timer timer;
    timer.onTimer.connect(&counter, &TickCounter::tick);
    timer.setInterval(10);
    timer.setEnabled(true);
    int ticksWhileOpen = -1;
    QTimer::singleShot(0, [&] {
        const int before = counter.ticks;
        toolkit::showInformation(QStringLiteral("Fehler 8)"), QStringLiteral("offen"));
        ticksWhileOpen = counter.ticks - before;
    });
    QVERIFY(waitFor([&] { return ticksWhileOpen >= 0; }));
    // The box stays open for 300 ms; a 10 ms timer ticks many times in it.
    QVERIFY2(ticksWhileOpen >= 5, qPrintable(QString::number(ticksWhileOpen)));
}

void TestTimer::stallDropsMissedTicksAndKeepsGrid_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<double>("stallIntervals");
    QTest::newRow("stall of 4.5 periods of 40 ms") << 40 << 4.5;
    QTest::newRow("stall of 2.7 periods of 60 ms") << 60 << 2.7;
    QTest::newRow("stall of 1.3 periods of 50 ms") << 50 << 1.3;
}

// The handler of the second tick keeps the event loop busy for several
// periods. The ticks missed meanwhile must not follow in a burst, and the
// later ticks must stay on the grid that started with the timer.
void TestTimer::stallDropsMissedTicksAndKeepsGrid()
{
    QFETCH(int, interval);
    QFETCH(double, stallIntervals);
    constexpr int kTicks = 10;
    std::vector<SteadyClock::time_point> times;
    struct Recorder {
        std::vector<SteadyClock::time_point> *times;
        double stallMs;
        void tick()
        {
            times->push_back(SteadyClock::now());
            if (times->size() == 2)
                busyFor(stallMs);
        }
    } recorder{&times, stallIntervals * interval};
    toolkit::Timer timer;
    timer.onTimer.connect(&recorder, &Recorder::tick);
    timer.setInterval(interval);
    const auto start = SteadyClock::now();
    timer.setEnabled(true);
    QVERIFY(waitFor([&] { return times.size() >= kTicks; }));
    timer.setEnabled(false);

    for (std::size_t i = 1; i < times.size(); ++i) {
        const double spacing = msBetween(times[i - 1], times[i]);
        QVERIFY2(spacing >= interval / 2.0 - 1.0,
                 qPrintable(QStringLiteral("ticks %1 and %2 are %3 ms apart").arg(i).arg(i + 1).arg(spacing)));
    }
    // Both ticks straddling the stall are off the grid by the stall itself;
    // of those after them, the typical one is on the grid.
    const std::vector<SteadyClock::time_point> later(times.begin() + 3, times.end());
    const double offset = median(offsetsFromGrid(later, start, interval));
    QVERIFY2(std::abs(offset) < interval / 5.0,
             qPrintable(QStringLiteral("ticks after the stall lie %1 ms off the grid").arg(offset)));
    // Ticks were dropped, not caught up: the late third tick comes half an
    // interval after the busy handler returned; the grid points that passed
    // before it get no tick; the fourth belongs to the next grid point (held
    // back to half an interval after the third), and each later tick to the
    // point after.
    const double firstAfter = std::floor(2.5 + stallIntervals) + 1.0;
    const double due = (firstAfter + kTicks - 4) * interval;
    const double sinceStart = msBetween(start, times.back());
    QVERIFY2(sinceStart > due - interval / 2.0,
             qPrintable(QStringLiteral("last tick after %1 ms, due at %2 ms").arg(sinceStart).arg(due)));
}

void TestTimer::workAfterLateTickKeepsHalfInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<double>("late");  // how late the third tick comes, in intervals
    QTest::addColumn<double>("busy");  // how long its handler works, in intervals
    QTest::newRow("40 ms, a third late, working a third") << 40 << 0.33 << 0.33;
    QTest::newRow("40 ms, on time, working two thirds") << 40 << 0.0 << 0.67;
    QTest::newRow("60 ms, two fifths late, working two fifths") << 60 << 0.4 << 0.4;
}

// The third tick comes late, by less than half an interval, held up by other
// work in the event loop, and its own handler works a while, as a step
// delayed on a loaded machine does. The fourth tick's work must still begin
// half an interval after the third's ended at the earliest; later ticks go
// back to the grid.
void TestTimer::workAfterLateTickKeepsHalfInterval()
{
    QFETCH(int, interval);
    QFETCH(double, late);
    QFETCH(double, busy);
    constexpr std::size_t kTicks = 8;
    struct Worker {
        int interval;
        double late;
        double busy;
        std::vector<SteadyClock::time_point> begun;
        std::vector<SteadyClock::time_point> ended;
        void tick()
        {
            begun.push_back(SteadyClock::now());
            if (begun.size() == 2) {
                // Other work takes the event loop from half an interval
                // before the third grid point until the point is passed.
                const auto due = begun.back() + std::chrono::milliseconds(interval);
                const double until = interval * late;
                QTimer::singleShot(interval / 2, Qt::PreciseTimer, [due, until] {
                    while (msBetween(due, SteadyClock::now()) < until) {
                    }
                });
            } else if (begun.size() == 3) {
                busyFor(busy * interval);
            }
            ended.push_back(SteadyClock::now());
        }
    } worker{interval, late, busy, {}, {}};
    toolkit::Timer timer;
    timer.onTimer.connect(&worker, &Worker::tick);
    timer.setInterval(interval);
    const auto start = SteadyClock::now();
    timer.setEnabled(true);
    QVERIFY(waitFor([&] { return worker.begun.size() >= kTicks; }));
    timer.setEnabled(false);

    for (std::size_t i = 1; i < worker.begun.size(); ++i) {
        const double gap = msBetween(worker.ended[i - 1], worker.begun[i]);
        QVERIFY2(gap >= interval / 2.0 - 1.0,
                 qPrintable(QStringLiteral("tick %1 began %2 ms after tick %3 ended").arg(i + 1).arg(gap).arg(i)));
    }
    // A late tick moves no grid point: the last ticks fall on the grid that
    // started with the timer.
    const std::vector<SteadyClock::time_point> later(worker.begun.begin() + 5, worker.begun.end());
    const double offset = median(offsetsFromGrid(later, start, interval));
    QVERIFY2(std::abs(offset) < interval / 5.0,
             qPrintable(QStringLiteral("ticks after the late one lie %1 ms off the grid").arg(offset)));
}

// A handler that changes the interval starts a fresh period from that moment.
void TestTimer::handlerRestartStartsNewGrid()
{
    std::vector<SteadyClock::time_point> times;
    toolkit::Timer timer;
    struct Changer {
        std::vector<SteadyClock::time_point> *times;
        toolkit::Timer *timer;
        void tick()
        {
            times->push_back(SteadyClock::now());
            if (times->size() == 1)
                timer->setInterval(120);
        }
    } changer{&times, &timer};
    timer.onTimer.connect(&changer, &Changer::tick);
    timer.setInterval(20);
    timer.setEnabled(true);
    QVERIFY(waitFor([&] { return times.size() >= 2; }));
    const double spacing = msBetween(times[0], times[1]);
    QVERIFY2(spacing >= 110, qPrintable(QString::number(spacing)));
}

// Each running timer holds a descriptor; a run of the tool makes and drops
// timers all day, so each goes with its timer.
void TestTimer::descriptorsCloseWithTheTimers()
{
    const auto open = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size();
    };
    const qsizetype before = open();
    {
        std::vector<toolkit::Timer> timers(50);
        for (toolkit::Timer &timer : timers) {
            timer.setInterval(5);
            timer.setEnabled(true);
        }
        QCOMPARE(open(), before + 50);
        QTest::qWait(20);
    }
    QCOMPARE(open(), before);
}

VELKAN_TEST_MAIN(TestTimer)
#include "tst_timer.moc"
