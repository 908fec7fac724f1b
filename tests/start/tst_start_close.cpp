// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Start and end: the port is 0 after every way of closing, the main window's
// close ends the program, and the keyboard's way through the output window.
#include "test_main.h"
#include "windows_fixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QWindow>
#include <algorithm>

class TestStartClose : public QObject {
    Q_OBJECT

private slots:
    void everyCloseClearsThePort_data();
    void everyCloseClearsThePort();
    void closingDuringARunStopsEveryTimerFirst_data();
    void closingDuringARunStopsEveryTimerFirst();
    void closingEndsTheEventLoop();
    void noStepAfterTheClose();
    void tabOrder();
    void windowKinds();
};

void TestStartClose::everyCloseClearsThePort_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("output window closed by the tool") << "form1";
    QTest::newRow("output window closed by the window system") << "window system";
    QTest::newRow("input window closed while the output window is hidden") << "form2";
}

void TestStartClose::everyCloseClearsThePort()
{
    QFETCH(QString, how);
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("77"));
    QCOMPARE(w.port.registerValue(), 77);
    w.port.clear();

    if (how == u"form1") {
        QVERIFY(w.form1.close());
    } else if (how == u"window system") {
        w.form1.windowHandle()->close();
    } else {
        w.form1.hide();
        w.form2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
        QVERIFY(w.form2.close());
    }
    QVERIFY(!w.form1.isVisible());
    QCOMPARE(w.port.writes(), QList<std::int32_t>{0});
    // The last write at closing is not read back (the input window, while
    // shown, reads only the status register).
    QCOMPARE(std::count_if(w.port.calls().begin(), w.port.calls().end(),
                           [](const RecordingPort::Call &call) { return call.port == port::kDataRegister; }),
             1);
    QCOMPARE(w.port.registerValue(), 0);
}

void TestStartClose::closingDuringARunStopsEveryTimerFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("item"); // of "Durchläufe"
    QTest::newRow("Rauf closed by the window manager") << "window system" << 0;
    QTest::newRow("Endlos Rauf/Runter closed by the window manager") << "window system" << 3;
    QTest::newRow("Zufall closed by the window manager") << "window system" << 4;
    QTest::newRow("Endlos Rauf closed through the input window") << "form2" << 2;
    QTest::newRow("paused Rauf/Runter closed by the tool") << "paused" << 1;
}

void TestStartClose::closingDuringARunStopsEveryTimerFirst()
{
    QFETCH(QString, how);
    QFETCH(int, item);
    Windows w;
    QVERIFY(w.ready());
    chooseItem(w.ui.RadioGroup1, item);
    // At the fastest speed, so that ticks would follow the close at once.
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End);
    QTest::qWait(100);
    QVERIFY(!w.port.writes().isEmpty());
    w.port.clear();

    if (how == u"window system") {
        w.form1.windowHandle()->close();
    } else if (how == u"form2") {
        w.form1.hide();
        w.form2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
        w.form2.windowHandle()->close();
    } else {
        QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
        QVERIFY(w.form1.close());
    }
    QVERIFY(!w.form1.isVisible());
    for (toolkit::Timer *timer : w.timers)
        QVERIFY2(!timer->enabled(), qPrintable(timer->objectName()));
    QTest::qWait(150);
    QCOMPARE(w.port.writes(), QList<std::int32_t>{0});
    QCOMPARE(w.port.registerValue(), 0);
}

void TestStartClose::closingEndsTheEventLoop()
{
    Windows w;
    QVERIFY(w.ready());
    QTimer::singleShot(0, &w.form1, [&] { w.form1.close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

// A close during a 5 ms run, made while a step is already due: the event loop
// may still hand out that tick before it ends, and it must not reach the port.
void TestStartClose::noStepAfterTheClose()
{
    Windows w;
    QVERIFY(w.ready());
    chooseItem(w.ui.RadioGroup1, 2); // "Endlos Rauf"
    QTest::keyClick(w.ui.ScrollBar1, 'A');
    QTRY_VERIFY(w.port.writes().size() > 10);

    QTimer::singleShot(0, &w.form1, [&] {
        QThread::msleep(20); // the run's next step falls due meanwhile
        w.form1.close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QTest::qWait(50);
    QCOMPARE(w.port.writes().last(), 0);
    QCOMPARE(w.port.registerValue(), 0);
}

void TestStartClose::tabOrder()
{
    Windows w;
    QVERIFY(w.ready());
    auto chainFrom = [](QWidget *start, int steps) {
        QList<QWidget *> chain{start};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain.append(QApplication::focusWidget());
        }
        return chain;
    };
    // With nothing selected the two groups are passed over; hidden controls too.
    QCOMPARE(chainFrom(w.ui.Ed_Eingabe, 3),
             (QList<QWidget *>{w.ui.Ed_Eingabe, w.ui.Btn_Alles_aus, w.ui.Btn_Alles_an, w.ui.Ed_Eingabe}));

    chooseItem(w.ui.RadioGroup2, 4);
    QRadioButton *bit = w.ui.RadioGroup2->button(4);
    w.ui.Ed_Eingabe->setFocus(Qt::TabFocusReason);
    QCOMPARE(chainFrom(w.ui.Ed_Eingabe, 4),
             (QList<QWidget *>{w.ui.Ed_Eingabe, w.ui.Btn_Alles_aus, w.ui.Btn_Alles_an, bit,
                               w.ui.Ed_Eingabe}));
}

void TestStartClose::windowKinds()
{
    Windows w;
    QVERIFY(w.ready());
    QCOMPARE(w.form1.windowTitle(), QStringLiteral("Velkan Ausgebn"));
    QCOMPARE(w.form2.windowTitle(), QStringLiteral("Velkan Einlesen"));
    QCOMPARE(w.ui.centralwidget->size(), QSize(320, 331));
    // The output window keeps its size and offers only the close button.
    QCOMPARE(w.form1.minimumSize(), w.form1.maximumSize());
    QVERIFY(!(w.form1.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(w.form1.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(w.form1.windowFlags() & Qt::WindowCloseButtonHint);
    // The input window is an ordinary, sizeable one.
    QVERIFY(w.form2.minimumSize() != w.form2.maximumSize());
    QVERIFY(w.form1.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
}

VELKAN_TEST_MAIN(TestStartClose)
#include "tst_start_close.moc"
