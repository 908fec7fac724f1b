// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The speed bar's keys and its two events.
#include "test_main.h"
#include "toolkit/widgets/scroll_bar.h"

#include <QTest>

namespace {

// The range 1 to 11 with a start of 6 lets one step either way give 5 or 7, while Home and End
// reach 1 and 11.
struct Fixture {
    toolkit::ScrollBar bar;
    QList<int> changes;
    QString typed;

    Fixture()
    {
        bar.setRange(1, 11);
        bar.setValue(6);
        bar.resize(169, 16);
        // onChange records the position after each change; onKeyPress collects the characters that
        // reach it.
        bar.onChange.connect(this, &Fixture::changed);
        bar.onKeyPress.connect(this, &Fixture::keyPressed);
        bar.show();
        bar.activateWindow();
        // Focus and an active window let QTest key events reach the bar; each input test waits
        // with qWaitForWindowActive.
        bar.setFocus();
    }
    void changed() { changes.append(bar.position()); }
    void keyPressed(QChar key) { typed += key; }
};

} // namespace

class TestScrollBar : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void keysStopAtTheEnds();
    void settingThePositionItHasIsNoChange();
    void charactersReachKeyPress();
    void onlyPlainCharactersReachKeyPress_data();
    void onlyPlainCharactersReachKeyPress();
};

void TestScrollBar::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // In these rows, Left, Up and PageUp move one step down, Right, Down and PageDown one step up,
    // from 6.
    QTest::newRow("left is slower") << int(Qt::Key_Left) << 5;
    QTest::newRow("up is slower") << int(Qt::Key_Up) << 5;
    QTest::newRow("page up is slower") << int(Qt::Key_PageUp) << 5;
    QTest::newRow("right is faster") << int(Qt::Key_Right) << 7;
    QTest::newRow("down is faster") << int(Qt::Key_Down) << 7;
    QTest::newRow("page down is faster") << int(Qt::Key_PageDown) << 7;
    QTest::newRow("home is slowest") << int(Qt::Key_Home) << 1;
    QTest::newRow("end is fastest") << int(Qt::Key_End) << 11;
}

void TestScrollBar::keys()
{
    QFETCH(int, key);
    QFETCH(int, expected);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.bar));
    QTest::keyClick(&f.bar, Qt::Key(key));
    QCOMPARE(f.bar.position(), expected);
    QCOMPARE(f.changes, QList<int>{expected});
    // Navigation keys move the bar without passing any character to onKeyPress.
    QVERIFY(f.typed.isEmpty());
}

void TestScrollBar::keysStopAtTheEnds()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.bar));
    QTest::keyClick(&f.bar, Qt::Key_End);
    QTest::keyClick(&f.bar, Qt::Key_Right);
    QTest::keyClick(&f.bar, Qt::Key_End);
    // End moves 6 to 11 once; Right and a second End at 11 change nothing, so a single change is
    // recorded.
    QCOMPARE(f.changes, QList<int>{11});
}

void TestScrollBar::settingThePositionItHasIsNoChange()
{
    Fixture f;
    // No input events are sent, so this test needs no active window; setting the current position
    // 6 fires nothing.
    f.bar.setPosition(6);
    QVERIFY(f.changes.isEmpty());
    f.bar.setPosition(9);
    QCOMPARE(f.changes, QList<int>{9});
}

void TestScrollBar::charactersReachKeyPress()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.bar));
    QTest::keyClicks(&f.bar, QStringLiteral("Aa1"));
    QCOMPARE(f.typed, QStringLiteral("Aa1"));
    // Characters reach onKeyPress without moving the bar, which stays at 6.
    QCOMPARE(f.bar.position(), 6);
}

void TestScrollBar::onlyPlainCharactersReachKeyPress_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reached");
    const int shift = Qt::ShiftModifier;
    QTest::newRow("A with Shift") << shift << "A" << "A";
    // Caps Lock produces the text "A" without Shift, so the key arrives with no modifier at all.
    QTest::newRow("A with Caps Lock") << int(Qt::NoModifier) << "A" << "A";
    // Shift alone still lets a character through; any combination with Alt, Meta or Ctrl stops it.
    QTest::newRow("Alt+Shift+A") << (shift | int(Qt::AltModifier)) << "A" << "";
    QTest::newRow("Alt+A") << int(Qt::AltModifier) << "a" << "";
    QTest::newRow("Meta+Shift+A") << (shift | int(Qt::MetaModifier)) << "A" << "";
    QTest::newRow("Ctrl+Shift+A") << (shift | int(Qt::ControlModifier)) << "A" << "";
    QTest::newRow("Ctrl+Alt+Shift+A")
        << (shift | int(Qt::ControlModifier | Qt::AltModifier)) << "A" << "";
}

void TestScrollBar::onlyPlainCharactersReachKeyPress()
{
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, reached);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.bar));
    // The key text is given explicitly, so what is typed does not depend on the keyboard layout
    // the test runs under.
    QTest::sendKeyEvent(QTest::KeyAction::Click, &f.bar, Qt::Key_A, typed,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.typed, reached);
    QCOMPARE(f.bar.position(), 6);
}

VELKAN_TEST_MAIN(TestScrollBar)
#include "tst_scroll_bar.moc"
