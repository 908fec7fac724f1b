// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The spin field: steps, the key filter, pasting, leaving the field, and its
// change event.
#include "test_main.h"
#include "toolkit/widgets/beep.h"
#include "toolkit/widgets/spin_edit.h"
#include "toolkit/time/timer.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A window with the field and one other control to move the focus to.
struct Fixture {
    QWidget window;
    toolkit::SpinEdit *field = new toolkit::SpinEdit(&window);
    QPushButton *other = new QPushButton(QStringLiteral("other"), &window);
    QStringList changes; // the text at each change event

    // The field is limited to 0 to 255 and three characters, starting at "0"; onChange is
    // connected after that first assign, so no change is recorded before a test begins.
    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->setMinValue(0);
        field->setMaxValue(255);
        // Three characters hold "255"; longer typed or pasted text is cut to this length.
        field->setMaxLength(3);
        field->assign(QStringLiteral("0"));
        field->onChange.connect(this, &Fixture::changed);
        window.show();
        window.activateWindow();
        // With focus on the field, key clicks and Tab act on it directly.
        field->setFocus();
    }
    void changed() { changes.append(field->text()); }
    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void buttonStepsOnRelease();
    void heldButtonRepeats_data();
    void heldButtonRepeats();
    void changeEventOncePerRealChange();
    void keyFilter_data();
    void keyFilter();
    void inputMethodText_data();
    void inputMethodText();
    void keysWithAltOrMeta_data();
    void keysWithAltOrMeta();
    void editingShortcutsStillWork();
    void pasteIsCutNotFiltered_data();
    void pasteIsCutNotFiltered();
    void leavingLimitsTheNumber_data();
    void leavingLimitsTheNumber();
    void losingTheWindowOrOpeningAMenuKeepsTheText();
    void unshapedTextLooksShaped_data();
    void unshapedTextLooksShaped();
};

// Rows: the starting text, whether to step up or down by button or arrow key, and the text
// expected afterwards.
void TestSpinEdit::step_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");

    QTest::newRow("up from 0 by button") << "0" << "up button" << "1";
    QTest::newRow("down from 1 by key") << "1" << "down key" << "0";
    QTest::newRow("up at 255 stays") << "255" << "up key" << "255";
    QTest::newRow("down at 0 stays") << "0" << "down button" << "0";
    // A value outside the range is brought to the nearest limit instead of being stepped: "999"
    // gives "255" either way, and "-5" gives "0".
    QTest::newRow("up from 999 gives 255") << "999" << "up key" << "255";
    QTest::newRow("down from 999 gives 255") << "999" << "down button" << "255";
    QTest::newRow("up from -5 gives 0") << "-5" << "up button" << "0";
    QTest::newRow("down from -5 gives 0") << "-5" << "down key" << "0";
    // Text that is not a number counts as 0, so Up gives "1" and Down stays at the lower limit
    // "0".
    QTest::newRow("up from no number starts at 0") << "-" << "up key" << "1";
    QTest::newRow("down from no number gives 0") << "," << "down key" << "0";
    // "$10" is 16 in hex; one step up gives 17, written in decimal.
    QTest::newRow("up from hex") << "$10" << "up button" << "17";
}

void TestSpinEdit::step()
{
    QFETCH(QString, start);
    QFETCH(QString, how);
    QFETCH(QString, expected);

    Fixture f;
    QVERIFY(f.ready());
    f.field->assign(start);
    f.changes.clear();
    if (how == u"up button")
        QTest::mouseClick(f.field->upButton(), Qt::LeftButton);
    else if (how == u"down button")
        QTest::mouseClick(f.field->downButton(), Qt::LeftButton);
    else
        QTest::keyClick(f.field, how == u"up key" ? Qt::Key_Up : Qt::Key_Down);

    QCOMPARE(f.field->text(), expected);
    // A step that lands on the text the field already holds is no change.
    QCOMPARE(f.changes, start == expected ? QStringList{} : QStringList{expected});
}

void TestSpinEdit::buttonStepsOnRelease()
{
    Fixture f;
    QVERIFY(f.ready());
    // Pressing alone leaves "0"; the step happens only at the release.
    QTest::mousePress(f.field->upButton(), Qt::LeftButton);
    QCOMPARE(f.field->text(), QStringLiteral("0"));
    QTest::mouseRelease(f.field->upButton(), Qt::LeftButton);
    QCOMPARE(f.field->text(), QStringLiteral("1"));
}

void TestSpinEdit::heldButtonRepeats_data()
{
    // Start values leave room to step in the chosen direction: up from 0, down from 200.
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("start");
    QTest::newRow("up button held") << true << "0";
    QTest::newRow("down button held") << false << "200";
}

// The repeat runs on the toolkit's timer: armed with the first delay at the
// press, the step interval from the first repeat on, stopped at the release,
// which steps once more. The times themselves are measured by bench_spin_repeat.
void TestSpinEdit::heldButtonRepeats()
{
    QFETCH(bool, up);
    QFETCH(QString, start);
    Fixture f;
    QVERIFY(f.ready());
    f.field->assign(start);
    f.changes.clear();
    QToolButton *button = up ? f.field->upButton() : f.field->downButton();
    // Found by its object name "repeatTimer"; the test fails if no child Timer has that name.
    auto *repeat = f.field->findChild<toolkit::Timer *>(QStringLiteral("repeatTimer"));
    QVERIFY(repeat);
    QVERIFY(!repeat->enabled());

    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(repeat->enabled());
    // The press arms the timer with 400 but does not step yet.
    QCOMPARE(repeat->interval(), 400);
    QVERIFY(f.changes.isEmpty());
    // Waits up to 5000 ms for at least three repeat steps; by then the interval has dropped to
    // 100.
    QTRY_VERIFY_WITH_TIMEOUT(f.changes.size() >= 3, 5000);
    QCOMPARE(repeat->interval(), 100);
    QTest::mouseRelease(button, Qt::LeftButton);
    QVERIFY(!repeat->enabled());
    // Every step went through the change event, one at a time, the release's too.
    const int first = start.toInt();
    for (qsizetype i = 0; i < f.changes.size(); ++i)
        QCOMPARE(f.changes[i], QString::number(up ? first + i + 1 : first - i - 1));
    const qsizetype steps = f.changes.size();
    // Waiting longer than the 100 interval shows no step arrives after the release stopped the
    // timer.
    QTest::qWait(150);
    QCOMPARE(f.changes.size(), steps);

    // A new press waits the first delay again.
    QTest::mousePress(button, Qt::LeftButton);
    // A fresh press starts from the 400 delay again, not the 100 it ended with.
    QCOMPARE(repeat->interval(), 400);
    QTest::mouseRelease(button, Qt::LeftButton);
}

void TestSpinEdit::changeEventOncePerRealChange()
{
    Fixture f;
    QVERIFY(f.ready());
    // Assigning the text the field already holds is no change.
    f.field->assign(QStringLiteral("0"));
    QCOMPARE(f.changes.size(), 0);
    f.field->assign(QStringLiteral("7"));
    QCOMPARE(f.changes, QStringList{QStringLiteral("7")});

    f.field->setEnabled(false);
    // A disabled field still reports changes from assign; the repeated "8" counts only once,
    // giving {"7", "8"}.
    f.field->assign(QStringLiteral("8"));
    f.field->assign(QStringLiteral("8"));
    QCOMPARE(f.changes, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));

    // A change by the base class's own setter is caught too.
    static_cast<QLineEdit *>(f.field)->setText(QStringLiteral("9"));
    // The third entry is the "9" set through the base class.
    QCOMPARE(f.changes.size(), 3);
}

void TestSpinEdit::keyFilter_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("beeps");

    // The locale's decimal separator decides which of point and comma is admitted: point for
    // en_US, C and ja_JP, comma for de_DE.
    const QString en = QStringLiteral("en_US");
    const QString de = QStringLiteral("de_DE");
    QTest::newRow("digit") << en << int(Qt::Key_5) << "5" << "5" << false;
    QTest::newRow("plus") << en << int(Qt::Key_Plus) << "+" << "+" << false;
    QTest::newRow("minus") << en << int(Qt::Key_Minus) << "-" << "-" << false;
    QTest::newRow("point where it is the separator") << en << int(Qt::Key_Period) << "." << "." << false;
    QTest::newRow("point where the comma is") << de << int(Qt::Key_Period) << "." << "" << true;
    QTest::newRow("comma where it is the separator") << de << int(Qt::Key_Comma) << "," << "," << false;
    QTest::newRow("comma in the C locale") << QStringLiteral("C") << int(Qt::Key_Comma) << "," << "" << true;
    QTest::newRow("point in the C locale") << QStringLiteral("C") << int(Qt::Key_Period) << "." << "." << false;
    QTest::newRow("comma in the ja locale") << QStringLiteral("ja_JP") << int(Qt::Key_Comma) << "," << "" << true;
    QTest::newRow("point in the ja locale") << QStringLiteral("ja_JP") << int(Qt::Key_Period) << "." << "." << false;
    QTest::newRow("letter") << en << int(Qt::Key_A) << "a" << "" << true;
    QTest::newRow("dollar") << en << int(Qt::Key_Dollar) << "$" << "" << true;
    QTest::newRow("blank") << en << int(Qt::Key_Space) << " " << "" << true;
    // Enter is refused with a beep, while Backspace passes silently and deletes the selected "0",
    // leaving "".
    QTest::newRow("enter") << en << int(Qt::Key_Return) << "\r" << "" << true;
    QTest::newRow("backspace") << en << int(Qt::Key_Backspace) << "\b" << "" << false;
}

void TestSpinEdit::keyFilter()
{
    QFETCH(QString, locale);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, beeps);

    // The locale is set before the field is built and the key sent, then set back to C so later
    // rows start from C.
    QLocale::setDefault(QLocale(locale));
    Fixture f;
    QVERIFY(f.ready());
    f.field->selectAll();
    // Counts only the beeps caused by this key.
    const int beepsBefore = toolkit::beepCount();
    QTest::sendKeyEvent(QTest::KeyAction::Click, f.field, Qt::Key(key), typed, Qt::NoModifier);
    QLocale::setDefault(QLocale::c());

    // Admitted keys replace the selected "0"; refused ones leave it.
    QCOMPARE(f.field->text(), beeps ? QStringLiteral("0") : expected);
    QCOMPARE(toolkit::beepCount() - beepsBefore, beeps ? 1 : 0);
}

void TestSpinEdit::inputMethodText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("digits") << "C" << "12" << true;
    QTest::newRow("sign and digit") << "C" << "-5" << true;
    QTest::newRow("comma in the C locale") << "C" << "1,5" << false;
    QTest::newRow("comma in the ja locale") << "ja_JP" << "1,5" << false;
    QTest::newRow("comma where it is the separator") << "de_DE" << "1,5" << true;
    // Full-width digits are refused even in the ja_JP locale.
    QTest::newRow("full-width digits") << "ja_JP" << QStringLiteral("\uFF11\uFF15") << false;
}

// An input method's text is filtered as typing is: refused whole, with a beep,
// where one character of it would be refused as a key.
void TestSpinEdit::inputMethodText()
{
    QFETCH(QString, locale);
    QFETCH(QString, committed);
    QFETCH(bool, admitted);

    QLocale::setDefault(QLocale(locale));
    // The guard restores the C locale even when a check below returns early.
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    Fixture f;
    QVERIFY(f.ready());
    f.field->selectAll();
    f.changes.clear();
    const int beepsBefore = toolkit::beepCount();
    // An empty preedit with a commit string makes the input method hand over the whole string in
    // one event.
    QInputMethodEvent event(QString(), {});
    event.setCommitString(committed);
    QApplication::sendEvent(f.field, &event);

    // Admitted text replaces the selected "0" and fires one change; refused text leaves "0", fires
    // none and beeps once.
    QCOMPARE(f.field->text(), admitted ? committed : QStringLiteral("0"));
    QCOMPARE(f.changes, admitted ? QStringList{committed} : QStringList{});
    QCOMPARE(toolkit::beepCount() - beepsBefore, admitted ? 0 : 1);
}

void TestSpinEdit::keysWithAltOrMeta_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("beeps");

    const int alt = Qt::AltModifier;
    const int meta = Qt::MetaModifier;
    const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
    // Any character key held with Alt or Meta, Ctrl+Alt included, is refused with a beep; a
    // modifier alone or Alt+Left is neither inserted nor beeped.
    QTest::newRow("Alt+a") << int(Qt::Key_A) << alt << "a" << true;
    QTest::newRow("Alt+Shift+A") << int(Qt::Key_A) << (alt | int(Qt::ShiftModifier)) << "A" << true;
    QTest::newRow("Alt+digit") << int(Qt::Key_5) << alt << "5" << true;
    QTest::newRow("Meta+digit") << int(Qt::Key_5) << meta << "5" << true;
    QTest::newRow("Meta+a") << int(Qt::Key_A) << meta << "a" << true;
    QTest::newRow("Ctrl+Alt+digit") << int(Qt::Key_5) << ctrlAlt << "5" << true;
    QTest::newRow("Ctrl+Alt+a") << int(Qt::Key_A) << ctrlAlt << "a" << true;
    QTest::newRow("Alt+minus") << int(Qt::Key_Minus) << alt << "-" << true;
    QTest::newRow("Alt alone is silent") << int(Qt::Key_Alt) << alt << "" << false;
    QTest::newRow("Meta alone is silent") << int(Qt::Key_Meta) << meta << "" << false;
    QTest::newRow("Alt+Left is silent") << int(Qt::Key_Left) << alt << "" << false;
}

void TestSpinEdit::keysWithAltOrMeta()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(bool, beeps);

    Fixture f;
    QVERIFY(f.ready());
    f.field->assign(QStringLiteral("12"));
    // Moves the cursor to the end without selecting, so an admitted key would append to "12" and
    // show up in the text.
    f.field->end(false);
    f.changes.clear();
    const int beepsBefore = toolkit::beepCount();
    QTest::sendKeyEvent(QTest::KeyAction::Click, f.field, Qt::Key(key), typed,
                        Qt::KeyboardModifiers(modifiers));

    QCOMPARE(f.field->text(), QStringLiteral("12"));
    QVERIFY(f.changes.isEmpty());
    QCOMPARE(toolkit::beepCount() - beepsBefore, beeps ? 1 : 0);
}

void TestSpinEdit::editingShortcutsStillWork()
{
    Fixture f;
    QVERIFY(f.ready());
    f.field->assign(QStringLiteral("12"));
    f.field->end(false);
    const int beepsBefore = toolkit::beepCount();

    QTest::keyClick(f.field, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.field->selectedText(), QStringLiteral("12"));
    QTest::keyClick(f.field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12"));
    QTest::keyClick(f.field, Qt::Key_X, Qt::ControlModifier);
    // Ctrl+X cuts the whole selection "12", leaving the field empty.
    QCOMPARE(f.field->text(), QString());
    QTest::keyClick(f.field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.field->text(), QStringLiteral("12"));
    f.field->end(false);
    QTest::keyClick(f.field, Qt::Key_V, Qt::ControlModifier);
    // The clipboard "12" pasted after "12" would make "1212"; the three-character limit cuts it to
    // "121".
    QCOMPARE(f.field->text(), QStringLiteral("121"));
    // None of these editing shortcuts beeps.
    QCOMPARE(toolkit::beepCount(), beepsBefore);
}

void TestSpinEdit::pasteIsCutNotFiltered_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    // Pasted text is not run through the key filter, only cut to three characters: "12345" gives
    // "123" and "abcd" gives "abc".
    QTest::newRow("long number cut to three") << "12345" << "123";
    QTest::newRow("hexadecimal") << "$FF" << "$FF";
    QTest::newRow("letters are not filtered") << "abcd" << "abc";
}

void TestSpinEdit::pasteIsCutNotFiltered()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.ready());
    QApplication::clipboard()->setText(clipboard);
    f.field->selectAll();
    QTest::keyClick(f.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.field->text(), expected);
    // The paste raises at least one change, and the last one carries the final text.
    QCOMPARE(f.changes.last(), expected);
}

void TestSpinEdit::leavingLimitsTheNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("above the range") << "999" << "255";
    QTest::newRow("below the range") << "-5" << "0";
    QTest::newRow("hex above the range") << "$FFF" << "255";
    QTest::newRow("in the range") << "42" << "42";
    QTest::newRow("no number stays") << "-" << "-";
}

void TestSpinEdit::leavingLimitsTheNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.ready());
    // Four characters let "$FFF" fit.
    f.field->setMaxLength(4);
    f.field->assign(text);
    f.changes.clear();
    // Tab moves the focus to the other button; leaving the field limits the number to the range.
    QTest::keyClick(f.field, Qt::Key_Tab);
    QVERIFY(f.other->hasFocus());
    QCOMPARE(f.field->text(), expected);
    // "$FFF" becomes "255" written in decimal; "-" is not a number and stays, firing no change.
    QCOMPARE(f.changes.size(), text == expected ? 0 : 1);
}

void TestSpinEdit::losingTheWindowOrOpeningAMenuKeepsTheText()
{
    Fixture f;
    QVERIFY(f.ready());
    f.field->assign(QStringLiteral("999"));

    QMenu menu;
    menu.addAction(QStringLiteral("Eintrag"));
    menu.popup(f.window.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    // Opening and closing a menu does not count as leaving the field: "999" is not limited.
    QCOMPARE(f.field->text(), QStringLiteral("999"));

    QWidget otherWindow;
    otherWindow.show();
    otherWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
    // Activating another window does not limit the number either; only the Tab in
    // leavingLimitsTheNumber does.
    QCOMPARE(f.field->text(), QStringLiteral("999"));
}

// The field lays its text out without the shaper, a quarter of what a hidden
// step cost; numbers must still look exactly as shaped text does.
void TestSpinEdit::unshapedTextLooksShaped_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    const QString window = QStringLiteral("Bookman Old Style"); // the output window's field
    const QString plain = QStringLiteral("DejaVu Sans");
    QTest::newRow("one digit") << window << QStringLiteral("7");
    QTest::newRow("zero") << window << QStringLiteral("0");
    QTest::newRow("three digits") << window << QStringLiteral("128");
    QTest::newRow("the top") << window << QStringLiteral("255");
    QTest::newRow("ones") << window << QStringLiteral("111");
    QTest::newRow("signs") << window << QStringLiteral("-+1");
    QTest::newRow("decimal comma") << window << QStringLiteral("1,5");
    QTest::newRow("another face") << plain << QStringLiteral("147");
}

void TestSpinEdit::unshapedTextLooksShaped()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    // The same bold font at 16 points is used for the field and the plain line edit.
    QFont font(family, 16);
    font.setBold(true);
    toolkit::SpinEdit field;
    QLineEdit shaped;
    // Both edits get the font after construction, then the same text, size and display.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(&field), &shaped}) {
        edit->setFont(font); // set after construction, as the window's form does
        edit->setText(text);
        edit->resize(65, 34);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
    }
    // Copying the field's text margins makes the text start at the same place in both edits.
    shaped.setTextMargins(field.textMargins());
    // The field's font prefers no shaping even though it was set after construction, while the
    // plain edit keeps the default.
    QVERIFY(field.font().styleStrategy() & QFont::PreferNoShaping);
    QVERIFY(!(shaped.font().styleStrategy() & QFont::PreferNoShaping));
    // The arrow buttons are left out: only the field has them.
    const QRect text_area(0, 0, field.upButton()->x(), field.height());
    // Ensures the compared area, which ends where the up button starts, still covers more than
    // half the field.
    QVERIFY(text_area.width() > field.width() / 2);
    // The two grabs must match pixel for pixel.
    QCOMPARE(field.grab(text_area).toImage(), shaped.grab(text_area).toImage());
}

VELKAN_TEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
