// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// A paced window draws at most about once per display frame, however often its
// controls change, and the last change always reaches the screen.
#include "test_main.h"
#include "toolkit/paint/frame_pacer.h"
#include "wait_for.h"

#include <QLabel>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

class TestFramePacer : public QObject {
    Q_OBJECT

private slots:
    void changesFasterThanFramesDrawFewer_data();
    void changesFasterThanFramesDrawFewer();
    void userInputDrawsAtOnce();
};

namespace {

// A label that notes what it drew.
class PaintCounter : public QLabel {
public:
    using QLabel::QLabel;
    int paints = 0;
    QString lastPainted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        lastPainted = text();
        QLabel::paintEvent(event);
    }
};

struct Window {
    QWidget widget;
    PaintCounter *label = new PaintCounter(QStringLiteral("0"), &widget);

    explicit Window(bool paced)
    {
        (new QVBoxLayout(&widget))->addWidget(label);
        if (paced)
            toolkit::FramePacer::attach(&widget);
        widget.resize(200, 80);
        widget.show();
    }
};

// Changes the label every millisecond `count` times; returns the paints.
int changeOften(Window &window, int count)
{
    int changes = 0;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        ++changes;
        window.label->setText(QString::number(changes));
        // The control holds the new state at once.
        if (window.label->text() != QString::number(changes))
            qFatal("the label does not hold its text");
        // Stopped here, not after the wait: the wait polls at the same pace and
        // may see the count only after one more tick.
        if (changes == count)
            step.stop();
    });
    const int before = window.label->paints;
    step.start(1);
    if (!waitFor([&] { return changes >= count; }))
        return -1;
    return window.label->paints - before;
}

} // namespace

void TestFramePacer::changesFasterThanFramesDrawFewer_data()
{
    QTest::addColumn<bool>("paced");
    QTest::newRow("paced window") << true;
    QTest::newRow("window without pacing") << false;
}

void TestFramePacer::changesFasterThanFramesDrawFewer()
{
    QFETCH(bool, paced);
    Window window(paced);
    QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
    QTRY_VERIFY(window.label->paints > 0);

    QElapsedTimer clock;
    clock.start();
    const int paints = changeOften(window, 200);
    const double frames = double(clock.elapsed()) / 16.0;
    QVERIFY(paints >= 0);
    if (paced)
        QVERIFY2(paints <= frames + 3, qPrintable(QStringLiteral("%1 paints in %2 frames").arg(paints).arg(frames)));
    else
        QVERIFY2(paints > frames + 3, qPrintable(QStringLiteral("%1 paints in %2 frames").arg(paints).arg(frames)));
    // The last change is drawn soon after the changes stop.
    QTRY_COMPARE_WITH_TIMEOUT(window.label->lastPainted, QStringLiteral("200"), 1000);
}

void TestFramePacer::userInputDrawsAtOnce()
{
    Window window(true);
    QVERIFY(QTest::qWaitForWindowExposed(&window.widget));
    QTRY_VERIFY(window.label->paints > 0);
    // Changed right after a repaint, the label would wait for the next frame;
    // a key press draws it in the same round of events.
    window.label->setText(QStringLiteral("a"));
    QTRY_COMPARE(window.label->lastPainted, QStringLiteral("a"));
    window.label->setText(QStringLiteral("b"));
    QTest::keyClick(&window.widget, Qt::Key_Shift);
    QCoreApplication::processEvents();
    QCOMPARE(window.label->lastPainted, QStringLiteral("b"));
}

VELKAN_TEST_MAIN(TestFramePacer)
#include "tst_frame_pacer.moc"
