// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The diagram's own window: its start at two thirds of the free area, and the
// size and place it opens at after a restart. Where a kept frame stands on a
// screen of another size is the toolkit's (tst_kept_frame).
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
    void startsAtTwoThirdsAndKeepsTheUsersFrame();
};

void TestDiagramWindow::init()
{
    // Each case begins as at the first start.
    QSettings(QStringLiteral("velkan"), QStringLiteral("velkan")).clear();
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
