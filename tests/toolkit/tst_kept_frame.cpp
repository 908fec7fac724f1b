// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The frame a window keeps across a restart: where a kept frame stands on
// screens of several sizes, and a window given back the frame it was left at.
#include "test_main.h"
#include "toolkit/widgets/kept_frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>

namespace {

// The settings key under which each test's window keeps its frame.
const QString kKey = QStringLiteral("Probefenster/Rahmen");

// A fresh QSettings for organisation and application "velkan" each call.
QSettings settings() { return QSettings(QStringLiteral("velkan"), QStringLiteral("velkan")); }

} // namespace

class TestKeptFrame : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keptOnScreen_data();
    void keptOnScreen();
    void givenBackAfterARestart();
    void keptFromALargerScreen();
    void minimisedKeepsTheFrameBefore();
};

// Qt Test runs init before each test function, so no frame kept by another test or an earlier run
// is read.
void TestKeptFrame::init() { settings().remove(kKey); }

void TestKeptFrame::keptOnScreen_data()
{
    // An invalid rectangle stands for no kept frame; keptOnScreen receives it as nullopt.
    QTest::addColumn<QRect>("stored"); // invalid: none
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");

    const QRect full(0, 0, 1920, 1050);
    const QRect small(0, 0, 1024, 740);
    const QSize none;
    // The wanted size is centred: (1920 - 1280) / 2 = 320 and (1050 - 700) / 2 = 175.
    QTest::newRow("first start: in the middle") << QRect() << QSize(1280, 700) << full << none
                                                << QRect(320, 175, 1280, 700);
    QTest::newRow("first start larger than the screen: shrunk onto it")
        << QRect() << QSize(1280, 900) << small << none << QRect(0, 0, 1024, 740);
    // A kept frame that fits wins over the wanted size.
    QTest::newRow("the user's frame where it fits")
        << QRect(100, 80, 900, 500) << QSize(1280, 700) << full << none << QRect(100, 80, 900, 500);
    // 900 + 300 = 1200 passes 1024, so x becomes 1024 - 300 = 724; the next row does the same for
    // y: 740 - 200 = 540.
    QTest::newRow("partly off to the right: left just enough")
        << QRect(900, 80, 300, 200) << QSize() << small << none << QRect(724, 80, 300, 200);
    QTest::newRow("partly off the bottom: up just enough")
        << QRect(100, 650, 300, 200) << QSize() << small << none << QRect(100, 540, 300, 200);
    // Moved to 1024 - 700 = 324 and 740 - 400 = 340, its size kept.
    QTest::newRow("screen shrank: moved onto it")
        << QRect(1200, 600, 700, 400) << QSize(1280, 700) << small << none << QRect(324, 340, 700, 400);
    QTest::newRow("screen shrank below the frame: shrunk onto it")
        << QRect(50, 40, 1800, 1000) << QSize(1280, 700) << small << none << QRect(0, 0, 1024, 740);
    // Only the width is cut to the screen's, with x at 0; y and height stay.
    QTest::newRow("wider than the screen only: narrowed, its height kept")
        << QRect(50, 40, 1800, 300) << QSize() << small << none << QRect(0, 40, 1024, 300);
    // x becomes 1024 - 500 = 524.
    QTest::newRow("on a second screen that is gone: onto this one")
        << QRect(2100, 100, 500, 400) << QSize() << small << none << QRect(524, 100, 500, 400);
    QTest::newRow("left of and above the screen: onto it")
        << QRect(-700, -300, 500, 400) << QSize() << small << none << QRect(0, 0, 500, 400);
    // The available area starts at y 30, so a frame at y 0 moves down to it.
    QTest::newRow("a panel at the top: below it")
        << QRect(10, 0, 600, 400) << QSize(1280, 700) << QRect(0, 30, 1024, 738) << none << QRect(10, 30, 600, 400);
    // The available area spans x 1024 to 1823, and the frame at 1100 to 1599 lies within it.
    QTest::newRow("a second screen on the right: kept on it")
        << QRect(1100, 50, 500, 400) << QSize() << QRect(1024, 0, 800, 600) << none << QRect(1100, 50, 500, 400);
    QTest::newRow("kept below the least size: grown to it")
        << QRect(100, 80, 120, 60) << QSize() << small << QSize(200, 150) << QRect(100, 80, 200, 150);
    // The width stops at the least size of 1100 instead of the screen's 1024; the height still
    // shrinks to 740.
    QTest::newRow("shrunk no further than the least size")
        << QRect(50, 40, 1800, 1000) << QSize() << small << QSize(1100, 500) << QRect(0, 0, 1100, 740);
    // The least size wins over the screen, and the frame goes to its top left.
    QTest::newRow("screen smaller than the least size: top left on it")
        << QRect(300, 300, 400, 300) << QSize() << QRect(0, 0, 320, 240) << QSize(400, 300) << QRect(0, 0, 400, 300);
}

void TestKeptFrame::keptOnScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QSize, wanted);
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    // Class template argument deduction makes this a std::optional<QRect>.
    const std::optional<QRect> kept = stored.isValid() ? std::optional(stored) : std::nullopt;
    QCOMPARE(toolkit::keptOnScreen(kept, wanted, available, minimum), expected);
}

// Moved and resized, then gone without a close (the program ended while the
// frame was still settling): the next window of that key opens at that frame.
void TestKeptFrame::givenBackAfterARestart()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect given(available.topLeft() + QPoint(60, 40), QSize(320, 200));
    {
        QWidget window;
        new toolkit::KeptFrame(window, kKey);
        // 200 x 100 is used only when no frame is kept under the key.
        toolkit::KeptFrame::restore(window, kKey, QSize(200, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(given.size());
        window.move(given.topLeft());
        // Waits until the move has reached the window, so the frame last kept is the final one.
        QTRY_COMPARE(window.pos(), given.topLeft());
    }
    // The first window was destroyed at the end of its block without being closed.
    QWidget again;
    toolkit::KeptFrame::restore(again, kKey, QSize(200, 100));
    // Position and size are compared, not the frame geometry with its decoration.
    QCOMPARE(QRect(again.pos(), again.size()), given);
}

// A frame kept on a screen larger than this one comes back wholly on it.
void TestKeptFrame::keptFromALargerScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A kept frame twice the screen's size, its top left 100 pixels before the screen's bottom
    // right.
    settings().setValue(kKey, QRect(available.right() - 100, available.bottom() - 100, available.width() * 2,
                                    available.height() * 2));
    QWidget window;
    window.setMinimumSize(150, 100);
    toolkit::KeptFrame::restore(window, kKey, QSize(200, 100));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The whole frame geometry, decoration included, must lie in the available area.
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1, %2 %3x%4 on %5x%6")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
    // At least half the screen wide: shrunk onto the screen, not down to the least size.
    QVERIFY(window.width() >= available.width() / 2);
}

// Minimised, the window keeps the frame it stood at before.
void TestKeptFrame::minimisedKeepsTheFrameBefore()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect given(available.topLeft() + QPoint(30, 20), QSize(250, 180));
    {
        QWidget window;
        auto *kept = new toolkit::KeptFrame(window, kKey);
        window.resize(given.size());
        window.move(given.topLeft());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keeps the frame while the window is normal; the later keep() comes after it was
        // minimised and resized.
        kept->keep();
        window.setWindowState(Qt::WindowMinimized);
        window.resize(400, 300);
        kept->keep();
    }
    QWidget again;
    toolkit::KeptFrame::restore(again, kKey, QSize(200, 100));
    // The frame comes back from before the minimising, not the 400 x 300 set afterwards.
    QCOMPARE(QRect(again.pos(), again.size()), given);
}

VELKAN_TEST_MAIN(TestKeptFrame)
#include "tst_kept_frame.moc"
