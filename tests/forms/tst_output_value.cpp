// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The output window's value road: typing, stepping, pasting and single bits
// change the field's text, and each change reaches the bar, the port and the
// status; "Alles an" and "Alles aus" set the port alone.
#include "test_main.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/beep.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolButton>

using Writes = QList<std::int32_t>;

// Each slot builds its own Windows fixture and clears the recording port once it is ready, so
// writes() and calls() hold only what the step under test caused. Expected write lists use the
// Writes alias, in the order the port saw them.
class TestOutputValue : public QObject {
    Q_OBJECT

private slots:
    void startClearsThePortAndFocusesTheField();
    void typing_data();
    void typing();
    void noNumberShowsTheConversionError_data();
    void noNumberShowsTheConversionError();
    void emptyingTheFieldWritesZeroTwice();
    void pastingHexPutsItOut();
    void spinSteps_data();
    void spinSteps();
    void allOnAndOffLeaveFieldAndBar();
    void singleBits_data();
    void singleBits();
    void singleBitEqualToFieldWritesNothing();
    void arrowKeysOnTheSingleBits_data();
    void arrowKeysOnTheSingleBits();
    void altKeysInTheFieldAreRefused_data();
    void altKeysInTheFieldAreRefused();
    void theWindowsMenuBarKeepsTheNumber();
    void heldSpinButtonRepeatsAfter400msThenFaster();
    void statusFollowsTheDataLines_data();
    void statusFollowsTheDataLines();
};

// Checks the complete call list rather than only writes, so any further port access during
// start-up would fail here.
void TestOutputValue::startClearsThePortAndFocusesTheField()
{
    Windows w;
    QVERIFY(w.ready());
    // The output window's 0 and its read-back, then the control register the
    // input window reads to put back at the end.
    const QList<RecordingPort::Call> start{{RecordingPort::Operation::Out, 888, 0},
                                           {RecordingPort::Operation::In, 888, 0},
                                           {RecordingPort::Operation::In, 890, 12}};
    QCOMPARE(w.port.calls(), start);
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));
    QVERIFY(w.ui.Ausgabe1->isChecked());
    QVERIFY(!w.ui.Eingabe1->isChecked());
    QVERIFY(w.ui2.Eingabe1->isChecked());
    QVERIFY(!w.form2.isVisible());
    QVERIFY(w.ui.Ed_Eingabe->hasFocus());
    // The whole "0" is selected, so the first digit typed replaces it; the first typing row relies
    // on this.
    QCOMPARE(w.ui.Ed_Eingabe->selectedText(), QStringLiteral("0"));
    // Neither radio group has an item chosen yet, so the first chooseItem in a test always changes
    // the selection.
    QCOMPARE(w.ui.RadioGroup1->itemIndex(), -1);
    QCOMPARE(w.ui.RadioGroup2->itemIndex(), -1);
}

void TestOutputValue::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("thenTab");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("status");

    // Each keystroke sends the field's whole number: "999" goes out as 9, 99 and 999. Tab then
    // leaves the field, which caps it to 255 and writes that once more.
    QTest::newRow("one digit replaces the selected zero") << "7" << false << Writes{7} << "7" << 7 << "7";
    QTest::newRow("three nines, then leaving the field")
        << "999" << true << Writes{9, 99, 999, 255} << "255" << 255 << "255";
    // Without leaving the field, 999 goes out as it is. The bar stops at 255, and the status shows
    // the read-back 231, which is 999's low byte (999 − 3·256).
    QTest::newRow("above 255 passes unchanged") << "999" << false << Writes{9, 99, 999} << "999" << 255
                                                << "231";
    // The lone "-" is no number yet: its error box comes first, and no write.
    QTest::newRow("negative passes unchanged")
        << "-5" << false << Writes{-5} << "-5" << 0 << "251";
    QTest::newRow("equal values are written again") << "11" << false << Writes{1, 11} << "11" << 11 << "11";
}

void TestOutputValue::typing()
{
    QFETCH(QString, keys);
    QFETCH(bool, thenTab);
    QFETCH(Writes, writes);
    QFETCH(QString, text);
    QFETCH(int, bar);
    QFETCH(QString, status);

    Windows w;
    QVERIFY(w.ready());
    // Clearing here drops the start-up 0 and its read-back, so the expected lists begin with the
    // first typed key.
    w.port.clear();
    QTest::keyClicks(w.ui.Ed_Eingabe, keys);
    if (thenTab)
        QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_Tab);

    QCOMPARE(w.port.writes(), writes);
    QCOMPARE(w.ui.Ed_Eingabe->text(), text);
    QCOMPARE(w.ui.ProgressBar1->position(), bar);
    QCOMPARE(w.ui.Label1->text(), status);
    // Every write is read back and shown.
    QCOMPARE(w.port.calls().size(), 2 * writes.size());
}

void TestOutputValue::noNumberShowsTheConversionError_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("lone minus") << "en_US" << "-" << "-";
    QTest::newRow("lone plus") << "en_US" << "+" << "+";
    QTest::newRow("lone decimal point") << "en_US" << "." << ".";
    QTest::newRow("decimal comma") << "de_DE" << "1,5" << "1,";
}

void TestOutputValue::noNumberShowsTheConversionError()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, shownText);

    // Set before the fixture is built, so the field parses with this locale. It is set back to C
    // after the keys so that later rows start from the C locale.
    QLocale::setDefault(QLocale(locale));
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("42"));
    w.port.clear();
    // Ctrl+A selects "42" so the typed keys replace it rather than append to it.
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.ui.Ed_Eingabe, keys);
    QLocale::setDefault(QLocale::c());

    QVERIFY(!w.boxes.boxes().isEmpty());
    const MessageBoxWatcher::Box &box = w.boxes.boxes().front();
    QCOMPARE(box.caption, toolkit::Application::title());
    // shownText is the field's text at the moment parsing failed. For "1,5" under de_DE this is
    // "1,", so the "5" never reaches a failing parse.
    QCOMPARE(box.text, QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(shownText));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons.size(), 1);
    // Bar, port and status stay as they were; the tool goes on.
    QCOMPARE(w.ui.ProgressBar1->position(), keys == u"1,5" ? 1 : 42);
    QCOMPARE(w.ui.Label1->text(), keys == u"1,5" ? QStringLiteral("1") : QStringLiteral("42"));
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_A, Qt::ControlModifier);
    // A valid digit after the error is written normally, which shows the error left no lasting
    // block.
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("8"));
    QCOMPARE(w.port.writes().last(), 8);
}

void TestOutputValue::emptyingTheFieldWritesZeroTwice()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("12"));
    w.port.clear();
    // The first Backspace leaves "1" and writes 1. The second empties the field, which then shows
    // "0". The expected list holds that 0 twice, and unlike a lone minus the empty field raises no
    // box.
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_Backspace);
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_Backspace);
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("0"));
    QCOMPARE(w.port.writes(), (Writes{1, 0, 0}));
    QVERIFY(w.boxes.boxes().isEmpty());
}

void TestOutputValue::pastingHexPutsItOut()
{
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    // The "$" prefix marks hex, so "$FF" is read as 255 and sent in a single write.
    QApplication::clipboard()->setText(QStringLiteral("$FF"));
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.port.writes(), Writes{255});
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("255"));
}

void TestOutputValue::spinSteps_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<Writes>("writes");
    // Steps stay within 0..255. At either end a step writes nothing. From 999, above the range, a
    // step down lands on 255 rather than 998.
    QTest::newRow("up from 254") << "254" << true << Writes{255};
    QTest::newRow("up from 255 writes nothing") << "255" << true << Writes{};
    QTest::newRow("down from 0 writes nothing") << "0" << false << Writes{};
    QTest::newRow("down from 999") << "999" << false << Writes{255};
}

void TestOutputValue::spinSteps()
{
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(Writes, writes);
    Windows w;
    QVERIFY(w.ready());
    // assign sets the text before the clear, so anything it wrote is not counted against the step.
    w.ui.Ed_Eingabe->assign(start);
    w.port.clear();
    QTest::mouseClick(up ? w.ui.Ed_Eingabe->upButton() : w.ui.Ed_Eingabe->downButton(), Qt::LeftButton);
    QCOMPARE(w.port.writes(), writes);
}

void TestOutputValue::allOnAndOffLeaveFieldAndBar()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("5"));
    w.port.clear();

    // "Alles an" writes 255 straight to the port. The status shows 255, but the field and bar keep
    // 5.
    QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
    QCOMPARE(w.port.writes(), Writes{255});
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("255"));
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("5"));
    QCOMPARE(w.ui.ProgressBar1->position(), 5);

    // The next step starts from the field, not from the port.
    QTest::mouseClick(w.ui.Ed_Eingabe->upButton(), Qt::LeftButton);
    QCOMPARE(w.port.writes(), (Writes{255, 6}));

    // "Alles aus" writes 0 in the same way, leaving the field at the 6 the last step gave it.
    QTest::mouseClick(w.ui.Btn_Alles_aus, Qt::LeftButton);
    QCOMPARE(w.port.writes(), (Writes{255, 6, 0}));
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("6"));
}

void TestOutputValue::singleBits_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<Writes>("writes");
    // Item i writes the single bit 1 << i; for example item 3 gives 8 and item 5 gives 32.
    QTest::newRow("each bit") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << Writes{1, 2, 4, 8, 16, 32, 64, 128};
    // Choosing the item already selected does nothing, so only one 8 appears.
    QTest::newRow("the selected item again runs nothing") << QList<int>{3, 3} << Writes{8};
    QTest::newRow("another, then the first again") << QList<int>{3, 5, 3} << Writes{8, 32, 8};
}

void TestOutputValue::singleBits()
{
    QFETCH(QList<int>, choices);
    QFETCH(Writes, writes);
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    for (int index : choices)
        chooseItem(w.ui.RadioGroup2, index);
    QCOMPARE(w.port.writes(), writes);
    // The field takes the last bit written, so the field and port agree after a choice.
    QCOMPARE(w.ui.Ed_Eingabe->text(), QString::number(writes.last()));
}

void TestOutputValue::singleBitEqualToFieldWritesNothing()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("128"));
    // The port is now 0, while the field still reads "128", which equals item 7's bit.
    QTest::mouseClick(w.ui.Btn_Alles_aus, Qt::LeftButton);
    w.port.clear();
    // The field already shows "128": no change, nothing written, the port stays 0.
    chooseItem(w.ui.RadioGroup2, 7);
    QCOMPARE(w.port.writes(), Writes{});
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));

    // The selected item chosen again after the field changed: no click either.
    w.ui.Ed_Eingabe->assign(QStringLiteral("3"));
    w.port.clear();
    chooseItem(w.ui.RadioGroup2, 7);
    QCOMPARE(w.port.writes(), Writes{});
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("3"));
}

void TestOutputValue::arrowKeysOnTheSingleBits_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<Writes>("writes"); // after the start's own write
    const int up = Qt::Key_Up;
    const int down = Qt::Key_Down;
    const int left = Qt::Key_Left;
    const int right = Qt::Key_Right;
    // Right and Down move to the next index, Left and Up to the previous one, wrapping between
    // items 7 and 0.
    QTest::newRow("right and down go to the next bit") << 2 << QList<int>{right, down} << Writes{8, 16};
    QTest::newRow("left and up go to the previous bit") << 5 << QList<int>{left, up} << Writes{16, 8};
    QTest::newRow("from 128 on to 1") << 7 << QList<int>{right} << Writes{1};
    QTest::newRow("from 1 back to 128") << 0 << QList<int>{up} << Writes{128};
    // Eight presses of Right from item 0 pass through items 1 to 7 and wrap back to 0, so the last
    // write is 1.
    QTest::newRow("all the way round") << 0 << QList<int>(8, right)
                                       << Writes{2, 4, 8, 16, 32, 64, 128, 1};
}

// Each item the arrow keys reach is chosen and its bit goes out.
void TestOutputValue::arrowKeysOnTheSingleBits()
{
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(Writes, writes);
    Windows w;
    QVERIFY(w.ready());
    chooseItem(w.ui.RadioGroup2, start);
    w.port.clear();
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(w.port.writes(), writes);
    QCOMPARE(w.ui.Ed_Eingabe->text(), QString::number(writes.last()));
    QCOMPARE(w.ui.Label1->text(), QString::number(writes.last()));
    QVERIFY(w.ui.RadioGroup2->button(w.ui.RadioGroup2->itemIndex())->hasFocus());
}

void TestOutputValue::altKeysInTheFieldAreRefused_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    // The typed text is sent with the key, so the event carries a real character. It is refused
    // only because of the modifier, including Ctrl+Alt together.
    QTest::newRow("Alt+a") << int(Qt::Key_A) << int(Qt::AltModifier) << "a";
    QTest::newRow("Alt+7") << int(Qt::Key_7) << int(Qt::AltModifier) << "7";
    QTest::newRow("Meta+7") << int(Qt::Key_7) << int(Qt::MetaModifier) << "7";
    QTest::newRow("Ctrl+Alt+7") << int(Qt::Key_7) << int(Qt::ControlModifier | Qt::AltModifier) << "7";
}

// Refused with a beep: no character in the field, nothing written, no error box.
void TestOutputValue::altKeysInTheFieldAreRefused()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("12"));
    w.port.clear();
    // Beeps are counted as a difference, so earlier beeps from typing or start-up do not matter.
    const int beeps = toolkit::beepCount();
    QTest::sendKeyEvent(QTest::KeyAction::Click, w.ui.Ed_Eingabe, Qt::Key(key), typed,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("12"));
    QCOMPARE(toolkit::beepCount() - beeps, 1);
    QCOMPARE(w.port.writes(), Writes{});
    QVERIFY(w.boxes.boxes().isEmpty());
}

// Leaving the field for the window's own menu bar is no move to another
// control: 999 stays, and no 255 goes out.
void TestOutputValue::theWindowsMenuBarKeepsTheNumber()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("999"));
    w.port.clear();
    QMenuBar *bar = w.form1.menuBar();
    // Opening the "Velkan" menu moves the focus out of the field into the menu bar. Closing it
    // again without a choice must not count as leaving the field.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.ui.Velkan->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(w.ui.Velkan));
    w.ui.Velkan->close();
    // The menu closes by itself, so the test waits for it to disappear.
    QTRY_VERIFY(!w.ui.Velkan->isVisible());
    // A menu command with its box, too.
    QMenu *info = child<QMenu>(w.form1, "Info");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(info->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(info));
    QTest::mouseClick(info, Qt::LeftButton, {}, info->actionGeometry(w.ui.Programmhilfe1).center());
    // QTRY waits for the help box to be recorded. The field must still read "999" afterwards, with
    // no write.
    QTRY_COMPARE(w.boxes.boxes().size(), 1);
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("999"));
    QCOMPARE(w.port.writes(), Writes{});
}

// Held, a spin button steps first after 400 ms, then every 100 ms. Timed in
// one run and compared as facts of order: no step before the 400 ms, none
// closer than the 100 ms, and the repeats come faster than the first one.
void TestOutputValue::heldSpinButtonRepeatsAfter400msThenFaster()
{
    Windows w;
    QVERIFY(w.ready());
    w.port.clear();
    QElapsedTimer clock;
    QList<qint64> stepsAt;
    // Every write records the time since the press, so stepsAt holds the moment of each step.
    w.port.onWrite = [&](std::int32_t) { stepsAt.append(clock.elapsed()); };
    QToolButton *up = w.ui.Ed_Eingabe->upButton();
    clock.start();
    QTest::mousePress(up, Qt::LeftButton);
    // Six steps give five gaps, enough for a median. The 10 s limit only bounds a hung run.
    QVERIFY(waitFor([&] { return stepsAt.size() >= 6; }, 10000));
    w.port.onWrite = nullptr;
    QTest::mouseRelease(up, Qt::LeftButton);

    // Qt's repeat timer may fire up to 5 % early, and the clock counts whole
    // milliseconds.
    QVERIFY2(stepsAt.first() >= 379, qPrintable(QString::number(stepsAt.first())));
    QList<qint64> gaps;
    for (qsizetype i = 1; i < stepsAt.size(); ++i)
        gaps.append(stepsAt[i] - stepsAt[i - 1]);
    // Sorting puts the shortest gap first and the median at index size/2; with five gaps that is
    // the third smallest.
    std::sort(gaps.begin(), gaps.end());
    const qint64 median = gaps[gaps.size() / 2];
    // 90 leaves room under the 100 ms period for the same early firing and whole-millisecond
    // rounding allowed for the first step.
    QVERIFY2(gaps.first() >= 90, qPrintable(QString::number(gaps.first())));
    QVERIFY2(median < stepsAt.first(), qPrintable(QStringLiteral("%1 / %2").arg(median).arg(stepsAt.first())));
    qInfo("first step after %lld ms, then a median %lld ms apart", stepsAt.first(), median);
    // Every step went through the field, one number at a time.
    QCOMPARE(w.port.writes().first(), 1);
}

// The two slots defined below are still members declared in the class above. Placing them after
// the main macro and the moc include only moves their bodies.
VELKAN_TEST_MAIN(TestOutputValue)
#include "tst_output_value.moc"

void TestOutputValue::statusFollowsTheDataLines_data()
{
    QTest::addColumn<QString>("then"); // after the input window turned the data lines to inputs
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("blue");

    // 0xFF is 255, read when the output window shows again; 0x3C is 60.
    QTest::newRow("lines changed while the output window was hidden, then shown") << "show" << "255" << true;
    QTest::newRow("lines changed while the output window is shown") << "change" << "60" << true;
    QTest::newRow("turned back to outputs: the register, in green again") << "back" << "7" << false;
}

// With the data lines as inputs, "Portstatus" shows what they carry, also
// when they change without a write; back as outputs it shows the register
// in its own green.
void TestOutputValue::statusFollowsTheDataLines()
{
    QFETCH(QString, then);
    QFETCH(QString, status);
    QFETCH(bool, blue);

    Windows w;
    QVERIFY(w.ready());
    // The label's green is taken from its palette at start, so the "back" row can compare against
    // it.
    const QColor green = w.ui.Label1->palette().color(QPalette::WindowText);
    QCOMPARE(green, QColor(0, 128, 0));
    w.ui.Ed_Eingabe->assign(QStringLiteral("7"));
    // 0xA5 is 165, which is shown as soon as the input window turns the data lines to inputs.
    w.port.setLines(0xA5);
    // Switches to the input window, where the data-lines check box is.
    w.ui.Eingabe1->trigger();
    auto *dataLines = child<QCheckBox>(w.form2, "CheckBox_Datenleitungen");
    QTest::mouseClick(dataLines, Qt::LeftButton);
    QVERIFY(w.port.dataInput());
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("165")); // read when switching

    if (then == u"show") {
        w.port.setLines(0xFF);
        w.ui2.Ausgabe1->trigger();
        QCOMPARE(w.ui.Label1->text(), status);
    } else if (then == u"change") {
        w.ui2.Ausgabe1->trigger();
        w.port.setLines(0x3C);
        // Nothing is written here, so the label can only catch up on its own. QTRY_COMPARE waits
        // for that.
        QTRY_COMPARE(w.ui.Label1->text(), status);
    } else {
        w.port.setLines(0xFF);
        // Unchecking the box brings up a question box, which the watcher answers with "Ja".
        w.boxes.setAnswer(QStringLiteral("Ja"));
        QTest::mouseClick(dataLines, Qt::LeftButton);
        // QTRY waits because the lines do not turn back to outputs at once after the click.
        QTRY_VERIFY(!w.port.dataInput());
        w.ui2.Ausgabe1->trigger();
        QCOMPARE(w.ui.Label1->text(), status);
    }
    QCOMPARE(w.ui.Label1->palette().color(QPalette::WindowText), blue ? QColor(0x00, 0x00, 0xb0) : green);
    // Hidden, the output window reads nothing for its status.
    w.ui.Eingabe1->trigger();
    QVERIFY(!child<QTimer>(w.form1, "Timer_Portstatus")->isActive());
}
