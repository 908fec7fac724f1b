// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The input window's frame: its own place and outer size at the first start,
// the frame the user gave it after a restart, and wholly on a screen smaller
// than the one it was left on.
#include "test_main.h"
#include "windows_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

const QString kFrameKey = QStringLiteral("Einlesefenster/Rahmen");

QString described(const QRect &frame)
{
    return QStringLiteral("%1x%2 at %3, %4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
}

} // namespace

class TestInputWindowFrame : public QObject {
    Q_OBJECT

private slots:
    void keptAcrossARestart();
    void keptOnTheScreenAfterItShrank_data();
    void keptOnTheScreenAfterItShrank();
};

void TestInputWindowFrame::keptAcrossARestart()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect given(available.topLeft() + QPoint(60, 40), QSize(420, 360));
    {
        Windows w;
        QVERIFY(w.ready());
        w.ui.Eingabe1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
        QCOMPARE(w.form2.pos(), QPoint(471, 165));
        QTRY_COMPARE(w.form2.frameGeometry().size(), QSize(307, 310));
        // The user makes it larger and puts it elsewhere; the tool ends.
        w.form2.resize(given.size());
        w.form2.move(given.topLeft());
        QTRY_COMPARE(w.form2.pos(), given.topLeft());
    }
    Windows again(Start::Again);
    QVERIFY(again.ready());
    again.ui.Eingabe1->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&again.form2));
    QCOMPARE(again.form2.size(), given.size());
    QCOMPARE(again.form2.pos(), given.topLeft());
}

void TestInputWindowFrame::keptOnTheScreenAfterItShrank_data()
{
    // Frames kept on a screen larger than this one, relative to this one's
    // free area.
    QTest::addColumn<QPoint>("offset"); // from the free area's top left
    QTest::addColumn<QSize>("grownBy"); // the frame is the free area's size plus this
    QTest::newRow("larger than the screen") << QPoint(200, 150) << QSize(600, 400);
    QTest::newRow("beyond the right and bottom edges") << QPoint(700, 500) << QSize(-400, -300);
    QTest::newRow("on a screen to the right that is gone") << QPoint(2400, 100) << QSize(-300, -200);
}

void TestInputWindowFrame::keptOnTheScreenAfterItShrank()
{
    QFETCH(QPoint, offset);
    QFETCH(QSize, grownBy);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QSettings(QStringLiteral("velkan"), QStringLiteral("velkan"))
        .setValue(kFrameKey, QRect(available.topLeft() + offset, available.size() + grownBy));
    Windows w(Start::Again);
    QVERIFY(w.ready());
    w.ui.Eingabe1->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QTRY_VERIFY2(available.contains(w.form2.frameGeometry()), qPrintable(described(w.form2.frameGeometry())));
    const QSize least = w.form2.minimumSizeHint().expandedTo(w.form2.minimumSize());
    QVERIFY2(w.form2.width() >= least.width() && w.form2.height() >= least.height(),
             qPrintable(described(w.form2.geometry())));
}

VELKAN_TEST_MAIN(TestInputWindowFrame)
#include "tst_input_window_frame.moc"
