// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the output window has on screen after runs, typing and clicks: the
// repaints during a run cover only what changed (the field's text, the value
// bar's contents, the status) and are paced, so the screen must still end up
// exactly as a full drawing of the window.
#include "image_difference.h"
#include "test_main.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <functional>

using Actions = std::function<void(Windows &)>;
Q_DECLARE_METATYPE(Actions)

namespace {

// Starts the run at its fastest: the 5 ms mode, or the bar's end (40 ms) for
// "Zufall", which the 5 ms mode leaves at its speed.
void runFor(Windows &w, forms::Run run, qsizetype steps)
{
    chooseItem(w.ui.RadioGroup1, static_cast<int>(run));
    if (run == forms::Run::Random)
        QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End);
    else
        QTest::keyClick(w.ui.ScrollBar1, 'A');
    const qsizetype before = w.port.writes().size();
    QVERIFY(waitFor([&] { return w.port.writes().size() >= before + steps; }, 30000));
}

// A run of `steps` steps, then "Stop".
Actions pausedAfter(forms::Run run, qsizetype steps)
{
    return [run, steps](Windows &w) {
        runFor(w, run, steps);
        QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
    };
}

void typeValue(Windows &w, const QString &text)
{
    QTest::mouseDClick(w.ui.Ed_Eingabe, Qt::LeftButton);
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.ui.Ed_Eingabe, text);
}

} // namespace

class TestScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); } // a cursor that does not blink
    void screenShowsTheWholeWindow_data();
    void screenShowsTheWholeWindow();
};

void TestScreen::screenShowsTheWholeWindow_data()
{
    QTest::addColumn<Actions>("actions");
    QTest::newRow("typed values") << Actions([](Windows &w) {
        typeValue(w, QStringLiteral("255"));
        typeValue(w, QStringLiteral("7"));
        typeValue(w, QStringLiteral("1000"));
    });
    QTest::newRow("all lines on, then off") << Actions([](Windows &w) {
        QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
        QTest::mouseClick(w.ui.Btn_Alles_aus, Qt::LeftButton);
        QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
    });
    QTest::newRow("fast run, paused") << pausedAfter(forms::Run::EndlessUpDown, 60);
    QTest::newRow("up to the top and down, paused") << pausedAfter(forms::Run::EndlessUpDown, 300);
    QTest::newRow("random run, paused") << pausedAfter(forms::Run::Random, 80);
    QTest::newRow("run cancelled") << Actions([](Windows &w) {
        runFor(w, forms::Run::EndlessUp, 140);
        QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
    });
}

void TestScreen::screenShowsTheWholeWindow()
{
    QFETCH(Actions, actions);
    Windows w;
    QVERIFY(w.ready());
    actions(w);
    // The repaints still waiting for their frame, and the bar's once its value
    // has stayed for 100 ms, come within a fraction of this. Drawing the window
    // for the comparison counts as the bar's repaint, so it comes last, once.
    QTest::qWait(500);
    const QImage shown = w.form1.screen()->grabWindow(w.form1.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = w.form1.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString differ = imageDifference(shown, drawn);
    QVERIFY2(differ.isEmpty(), qPrintable(QStringLiteral("the screen differs at ") + differ));
}

VELKAN_TEST_MAIN(TestScreen)
#include "tst_screen.moc"
