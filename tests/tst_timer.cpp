// The timer's rules: its defaults, which changes restart the period, and ticks.
#include "message_box_watcher.h"
#include "test_main.h"
#include "toolkit/timer.h"

#include <QElapsedTimer>
#include <QTest>
#include <stdexcept>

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
};

namespace {

struct TickCounter {
    int ticks = 0;
    void tick() { ++ticks; }
};

} // namespace

// A new timer has a 1000 ms interval and is disabled; -1 for remainingTime means it is not
// running.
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
    toolkit::Timer timer;
    timer.setInterval(400);
    timer.setEnabled(true);
    // 150 ms of the 400 ms period pass before the repeated setting.
    QTest::qWait(150);
    if (viaInterval)
        timer.setInterval(400);
    else
        timer.setEnabled(true);
    // At least 150 ms of the period are gone; a restart would show ~400 again.
    QVERIFY2(timer.remainingTime() <= 250, qPrintable(QString::number(timer.remainingTime())));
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
    timer.setInterval(400);
    timer.setEnabled(true);
    QTest::qWait(150);
    if (viaInterval) {
        timer.setInterval(500);
    } else {
        timer.setEnabled(false);
        // Disabling stops the timer at once, so no time remains.
        QCOMPARE(timer.remainingTime(), -1);
        timer.setInterval(500);
        timer.setEnabled(true);
    }
    // A restart with 500 ms leaves about 500 ms, while the old period would leave at most 250.
    QVERIFY2(timer.remainingTime() > 400, qPrintable(QString::number(timer.remainingTime())));
}

void TestTimer::ticksWhileEnabledOnly()
{
    TickCounter counter;
    toolkit::Timer timer;
    timer.onTimer.connect(&counter, &TickCounter::tick);
    timer.setInterval(5);
    // At a 5 ms interval, 30 ms would give several ticks, so 0 shows that setting only the
    // interval does not start the timer.
    QTest::qWait(30);
    QCOMPARE(counter.ticks, 0);

    timer.setEnabled(true);
    // QTRY_VERIFY polls while the event loop runs until three ticks have come.
    QTRY_VERIFY(counter.ticks >= 3);
    timer.setEnabled(false);
    const int ticks = counter.ticks;
    QTest::qWait(30);
    // After disabling, no further tick arrives.
    QCOMPARE(counter.ticks, ticks);
}

void TestTimer::intervalChangeWhileDisabledDoesNotStart()
{
    toolkit::Timer timer;
    timer.setInterval(5);
    // Setting the interval alone keeps the timer stopped but stores the new value.
    QCOMPARE(timer.remainingTime(), -1);
    QCOMPARE(timer.interval(), 5);
}

namespace {

struct Failing {
    int ticks = 0;
    void tick()
    {
        ++ticks;
        // Every tick throws, so the test sees what happens after each failure.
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
    // A second tick shows that the timer went on after the first exception.
    QTRY_VERIFY(failing.ticks >= 2);
    timer.setEnabled(false);
    // Waits until no box is open, so all boxes have been recorded before they are checked.
    QTRY_VERIFY(!watcher.isBoxOpen());
    QVERIFY(!watcher.boxes().isEmpty());
    const MessageBoxWatcher::Box &box = watcher.boxes().front();
    // The box shows the exception's message with a full stop added.
    QCOMPARE(box.text, QStringLiteral("Nicht genügend Timer verfügbar."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons.size(), 1);
}

VELKAN_TEST_MAIN(TestTimer)
#include "tst_timer.moc"
