// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Ending by a signal: SIGTERM, SIGINT and SIGHUP close the main window through
// its close handler, which clears the port, and the event loop ends with 0.
#include "test_main.h"
#include "toolkit/process/termination.h"
#include "windows_fixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <csignal>

namespace {

using Handler = void (*)(int);

toolkit::Application &application()
{
    return *qobject_cast<toolkit::Application *>(QCoreApplication::instance());
}

// Gives a signal the disposition a test needs, whatever the test runner left,
// and puts the old one back.
class Disposition {
public:
    Disposition(int signal, Handler handler) : m_signal(signal)
    {
        struct sigaction wanted {};
        wanted.sa_handler = handler;
        sigemptyset(&wanted.sa_mask);
        ::sigaction(signal, &wanted, &m_old);
    }
    ~Disposition() { ::sigaction(m_signal, &m_old, nullptr); }
    Disposition(const Disposition &) = delete;
    Disposition &operator=(const Disposition &) = delete;

private:
    int m_signal;
    struct sigaction m_old {};
};

Handler currentHandler(int signal)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

extern "C" void ownHandler(int) {}

// How many writes the port had when the window's close event arrived.
class WritesAtClose : public QObject {
public:
    WritesAtClose(QWidget &window, const RecordingPort &port) : m_port(port) { window.installEventFilter(this); }
    qsizetype count = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close && count < 0)
            count = m_port.writes().size();
        return false;
    }

private:
    const RecordingPort &m_port;
};

// Runs the event loop until it ends, or 99 after five seconds.
int runEventLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    return QCoreApplication::exec();
}

} // namespace

// How the first ending begins.
enum class FirstEnding { Signal, Close };
Q_DECLARE_METATYPE(FirstEnding)

class TestTermination : public QObject {
    Q_OBJECT

private slots:
    void signalClosesTheMainWindow_data();
    void signalClosesTheMainWindow();
    void signalWithATickDueWritesNothingAfterZero_data();
    void signalWithATickDueWritesNothingAfterZero();
    void laterSignalsChangeNothing_data();
    void laterSignalsChangeNothing();
    void signalBeforeTheEventLoop();
    void ignoredSignalStaysIgnored();
    void previousHandlersComeBack();
};


void TestTermination::signalClosesTheMainWindow_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestTermination::signalClosesTheMainWindow()
{
    QFETCH(int, signal);
    const Disposition byDefault(signal, SIG_DFL);
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("77"));
    QCOMPARE(w.port.registerValue(), 77);
    w.port.clear();

    application().setMainWindow(&w.form1);
    const toolkit::Termination termination(application());
    QTimer::singleShot(0, qApp, [signal] { ::raise(signal); });
    QCOMPARE(runEventLoop(), 0);
    QVERIFY(!w.form1.isVisible());
    QCOMPARE(w.port.writes(), QList<std::int32_t>{0});
}

void TestTermination::signalWithATickDueWritesNothingAfterZero_data()
{
    QTest::addColumn<int>("item"); // of "Durchläufe"
    QTest::addColumn<int>("timer");
    QTest::newRow("Endlos Rauf") << 2 << 3;
    QTest::newRow("Endlos Rauf/Runter") << 3 << 4;
    QTest::newRow("Zufall") << 4 << 7;
}

// The signal arrives while the run's next tick is already due, so the event
// loop finds both ready in one pass. Whichever it takes first, nothing is
// written after the closing 0: not in that pass, not before the loop ends,
// not later.
void TestTermination::signalWithATickDueWritesNothingAfterZero()
{
    QFETCH(int, item);
    QFETCH(int, timer);
    const Disposition byDefault(SIGTERM, SIG_DFL);
    Windows w;
    QVERIFY(w.ready());
    chooseItem(w.ui.RadioGroup1, item);
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End); // 40 ms steps
    toolkit::Timer *ticking = w.timers[static_cast<std::size_t>(timer - 1)];
    QVERIFY(ticking->enabled());
    WritesAtClose atClose(w.form1, w.port);

    application().setMainWindow(&w.form1);
    const toolkit::Termination termination(application());
    QTimer::singleShot(0, qApp, [&] {
        // Holds the event loop until the tick is overdue, then signals.
        QElapsedTimer clock;
        clock.start();
        while (ticking->remainingTime() > 0 && clock.elapsed() < 5000) {
        }
        QTest::qSleep(5);
        ::raise(SIGTERM);
    });
    QCOMPARE(runEventLoop(), 0);
    QTest::qWait(150);
    QVERIFY(atClose.count >= 0);
    QCOMPARE(w.port.writes().mid(atClose.count), QList<std::int32_t>{0});
    for (toolkit::Timer *each : w.timers)
        QVERIFY2(!each->enabled(), qPrintable(each->objectName()));
}

// Once the ending has begun, by a signal or by closing the window, further
// signals close nothing again: one write of 0 and status 0.
void TestTermination::laterSignalsChangeNothing_data()
{
    QTest::addColumn<FirstEnding>("first");
    QTest::addColumn<int>("later");
    QTest::newRow("SIGTERM after SIGTERM") << FirstEnding::Signal << SIGTERM;
    QTest::newRow("SIGINT after SIGTERM") << FirstEnding::Signal << SIGINT;
    QTest::newRow("SIGHUP after SIGTERM") << FirstEnding::Signal << SIGHUP;
    QTest::newRow("SIGTERM after a close") << FirstEnding::Close << SIGTERM;
    QTest::newRow("SIGHUP after a close") << FirstEnding::Close << SIGHUP;
}

void TestTermination::laterSignalsChangeNothing()
{
    QFETCH(FirstEnding, first);
    QFETCH(int, later);
    const Disposition term(SIGTERM, SIG_DFL);
    const Disposition other(later, SIG_DFL);
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();

    application().setMainWindow(&w.form1);
    const toolkit::Termination termination(application());
    QTimer::singleShot(0, qApp, [&w, first, later] {
        if (first == FirstEnding::Signal)
            ::raise(SIGTERM);
        else
            w.form1.close();
        // Brought in while the first ending is still being handled.
        QTimer::singleShot(0, qApp, [later] { ::raise(later); });
    });
    QCOMPARE(runEventLoop(), 0);
    // What is still on its way is handled, too.
    QTest::qWait(50);
    QCOMPARE(w.port.writes(), QList<std::int32_t>{0});
}

// A signal that came before the event loop runs ends the program before the
// window is shown, through the same close.
void TestTermination::signalBeforeTheEventLoop()
{
    const Disposition byDefault(SIGTERM, SIG_DFL);
    RecordingPort port;
    const port::ScopedBackend installed(port);
    forms::Shell windows;
    application().setMainWindow(&windows.form1());
    toolkit::Termination termination(application());
    QVERIFY(!termination.endIfSignalled());
    port.clear();

    ::raise(SIGTERM);
    QVERIFY(termination.endIfSignalled());
    QVERIFY(!windows.form1().isVisible());
    QCOMPARE(port.writes(), QList<std::int32_t>{0});
}

void TestTermination::ignoredSignalStaysIgnored()
{
    const Disposition ignored(SIGHUP, SIG_IGN);
    Windows w;
    QVERIFY(w.ready());
    application().setMainWindow(&w.form1);
    const toolkit::Termination termination(application());
    QVERIFY(currentHandler(SIGHUP) == SIG_IGN);
    w.port.clear();

    ::raise(SIGHUP);
    QTest::qWait(100);
    QVERIFY(w.form1.isVisible());
    QVERIFY(w.port.writes().isEmpty());
}

void TestTermination::previousHandlersComeBack()
{
    const Disposition own(SIGTERM, ownHandler);
    {
        const toolkit::Termination termination(application());
        QVERIFY(currentHandler(SIGTERM) != ownHandler);
    }
    QVERIFY(currentHandler(SIGTERM) == ownHandler);
}

VELKAN_TEST_MAIN(TestTermination)
#include "tst_termination.moc"
