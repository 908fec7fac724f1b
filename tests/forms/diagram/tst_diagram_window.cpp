// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The diagram's own window: where it stands on screens of several sizes (the
// frame the user gave it kept where it fits, moved and shrunk onto a screen
// that has shrunk), its start at two thirds of the free area, and the size and
// place it opens at after a restart.
#include "forms/diagram/diagram_window.h"
#include "test_main.h"

#include <QScreen>
#include <QSettings>
#include <QTest>

using Samples = std::vector<recording::Sample>;

class TestDiagramWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keptOnScreen_data();
    void keptOnScreen();
    void startsAtTwoThirdsAndKeepsTheUsersFrame();
};

void TestDiagramWindow::init()
{
    // Each case begins as at the first start.
    QSettings(QStringLiteral("velkan"), QStringLiteral("velkan")).clear();
}

void TestDiagramWindow::keptOnScreen_data()
{
    QTest::addColumn<QRect>("stored"); // invalid: none
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    const QRect full(0, 0, 1920, 1050);
    QTest::newRow("first start: in the middle") << QRect() << QSize(1280, 700) << full << QRect(320, 175, 1280, 700);
    QTest::newRow("the user's frame where it fits")
        << QRect(100, 80, 900, 500) << QSize(1280, 700) << full << QRect(100, 80, 900, 500);
    QTest::newRow("screen shrank: moved onto it")
        << QRect(1200, 600, 700, 400) << QSize(1280, 700) << QRect(0, 0, 1024, 740) << QRect(324, 340, 700, 400);
    QTest::newRow("screen shrank below the frame: shrunk onto it")
        << QRect(50, 40, 1800, 1000) << QSize(1280, 700) << QRect(0, 0, 1024, 740) << QRect(0, 0, 1024, 740);
    QTest::newRow("a panel at the top: below it")
        << QRect(10, 0, 600, 400) << QSize(1280, 700) << QRect(0, 30, 1024, 738) << QRect(10, 30, 600, 400);
}

void TestDiagramWindow::keptOnScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QSize, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const std::optional<QRect> kept = stored.isValid() ? std::optional(stored) : std::nullopt;
    QCOMPARE(forms::keptOnScreen(kept, wanted, available), expected);
}

void TestDiagramWindow::startsAtTwoThirdsAndKeepsTheUsersFrame()
{
    Samples samples;
    for (std::int64_t t = 0; t < 2000; t += 5)
        samples.push_back({t * 1000, 0, std::uint8_t((t / 40) << 3)});
    const recording::SampleSpan source(samples);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QRect given;
    {
        forms::DiagramWindow window;
        window.open(source);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(window.width() >= available.width() * 2 / 3 - 1 || window.width() == available.width(),
                 qPrintable(QString::number(window.width())));
        QVERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
        QCOMPARE(window.diagram().laneNames().size(), qsizetype(5));
        // The user makes it smaller and puts it elsewhere, then closes it.
        given = QRect(available.topLeft() + QPoint(40, 30), QSize(500, 300));
        window.resize(given.size());
        window.move(given.topLeft());
        QTRY_COMPARE(window.pos(), given.topLeft());
        window.close();
    }
    // After a restart it opens where the user left it.
    forms::DiagramWindow again;
    again.open(source);
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.size(), given.size());
    QCOMPARE(again.pos(), given.topLeft());
}

VELKAN_TEST_MAIN(TestDiagramWindow)
#include "tst_diagram_window.moc"
