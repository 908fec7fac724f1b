// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The radio group: when a choice counts as a click, clearing, and the keyboard.
#include "test_main.h"
#include "toolkit/widgets/radio_group.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Member initializers run in declaration order, so the window exists before `before` and `group`
// are parented to it; `after` starts null and is made in the constructor body instead.
struct Fixture {
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("vorher"), &window);
    toolkit::RadioGroup *group = new toolkit::RadioGroup(&window);
    QPushButton *after = nullptr;
    QList<int> clicks; // the item index at each click

    // Created in tab order, as the window's form creates them.
    Fixture()
    {
        before->setGeometry(0, 0, 80, 20);
        group->setObjectName(QStringLiteral("group"));
        group->setGeometry(0, 30, 169, 81);
        group->setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Made only once setItems has run, so it comes after the group's items in Qt's
        // creation-order tab chain; keyboardCannotEnterWithoutSelection depends on Tab from
        // `before` skipping or entering the group and then reaching this button.
        after = new QPushButton(QStringLiteral("nachher"), &window);
        after->setGeometry(0, 120, 80, 20);
        // Connected after the items are set, so `clicks` is empty when each test starts.
        group->onClick.connect(this, &Fixture::clicked);
        window.resize(200, 150);
        window.show();
        // Focus and key events need an active window; every test waits for it through ready()
        // before sending input.
        window.activateWindow();
    }
    // Reads itemIndex() while onClick runs, so each entry is the index already chosen at that
    // click.
    void clicked() { clicks.append(group->itemIndex()); }
    // On the item's indicator, where a user clicks.
    void choose(int index)
    {
        QRadioButton *item = group->button(index);
        // Press and release both land at x 6, mid-height, so QTest delivers one complete click to
        // the radio button itself.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }
    // False if the window is not active within QTest's default timeout; tests wrap it in QVERIFY
    // so they stop before sending input to an inactive window.
    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&window); }
};

// A group laid out as one of the output window's two: "Einzel Ausgabe" is one
// row of eight items, "Durchläufe" one column of five.
struct WindowGroup {
    QWidget window;
    toolkit::RadioGroup *group = new toolkit::RadioGroup(&window);
    QList<int> clicks;

    // Only the exact title "Einzel Ausgabe" gives the eight-item row; any other title builds the
    // five-item column.
    explicit WindowGroup(const QString &title)
    {
        group->setObjectName(QStringLiteral("group"));
        group->setTitle(title);
        if (title == u"Einzel Ausgabe") {
            group->setGeometry(0, 200, 321, 49);
            // Eight columns for eight items put every item in a single row.
            group->setColumns(8);
            group->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                             QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"),
                             QStringLiteral("64"), QStringLiteral("128")});
        } else {
            group->setGeometry(64, 48, 169, 81);
            // One column stacks the five items, so left and right have no item beside them to move
            // to.
            group->setColumns(1);
            group->setItems({QStringLiteral("Rauf "), QStringLiteral("Rauf/Runter"),
                             QStringLiteral("Endlos Rauf"), QStringLiteral("Endlos Rauf/Runter"),
                             QStringLiteral("Zufall")});
        }
        group->onClick.connect(this, &WindowGroup::clicked);
        // Large enough to hold either group's geometry.
        window.resize(320, 331);
        window.show();
        window.activateWindow();
    }
    void clicked() { clicks.append(group->itemIndex()); }
    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

// QtTest runs the private slots in declaration order and feeds each test from its _data slot of
// the same name.
class TestRadioGroup : public QObject {
    Q_OBJECT

private slots:
    void choosingCountsOnlyAsAChange();
    void clearingRunsNoClick();
    void settingAnItemClicks();
    void arrowKeysChooseEachItemReached();
    void arrowKeysMoveInItemOrderAndWrap_data();
    void arrowKeysMoveInItemOrderAndWrap();
    void keyboardCannotEnterWithoutSelection();
};

void TestRadioGroup::choosingCountsOnlyAsAChange()
{
    Fixture f;
    QVERIFY(f.ready());
    // No item is chosen before the first click.
    QCOMPARE(f.group->itemIndex(), -1);
    f.choose(1);
    // Clicking the item that is already checked adds nothing, so three clicks give two entries:
    // {1, 2}.
    f.choose(1);
    f.choose(2);
    QCOMPARE(f.clicks, (QList<int>{1, 2}));
}

void TestRadioGroup::clearingRunsNoClick()
{
    Fixture f;
    QVERIFY(f.ready());
    f.choose(0);
    // Clearing from code unchecks every item but fires no onClick, so `clicks` keeps only the
    // first choice.
    f.group->setItemIndex(-1);
    QCOMPARE(f.group->itemIndex(), -1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!f.group->button(i)->isChecked());
    QCOMPARE(f.clicks, QList<int>{0});
    // After clearing, the same item counts as a new choice.
    f.choose(0);
    QCOMPARE(f.clicks, (QList<int>{0, 0}));
}

void TestRadioGroup::settingAnItemClicks()
{
    Fixture f;
    QVERIFY(f.ready());
    f.group->setItemIndex(2);
    // Choosing from code does fire onClick, but only when the index changes: two calls with 2 give
    // {2}.
    f.group->setItemIndex(2);
    QCOMPARE(f.clicks, QList<int>{2});
    QVERIFY(f.group->button(2)->isChecked());
}

void TestRadioGroup::arrowKeysChooseEachItemReached()
{
    Fixture f;
    QVERIFY(f.ready());
    f.choose(0);
    // choose(0) gave item 0 the focus; after this key the focus has moved, so the next key goes to
    // whatever widget now holds it.
    QTest::keyClick(f.group->button(0), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Each Down moves one item and checks it, and each item reached fires a click: 0, then 1, then
    // 2.
    QCOMPARE(f.clicks, (QList<int>{0, 1, 2}));
    QVERIFY(f.group->button(2)->hasFocus());
}

void TestRadioGroup::arrowKeysMoveInItemOrderAndWrap_data()
{
    // Each row names a group, the item clicked first, the keys pressed in order, and the clicks
    // expected from those keys.
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("clicks"); // the item index at each click after the start

    const QString row = QStringLiteral("Einzel Ausgabe");
    const QString column = QStringLiteral("Durchläufe");
    // Key codes are stored as int to fit the QList<int> column and are turned back with
    // Qt::Key(key) in the test.
    const int up = Qt::Key_Up;
    const int down = Qt::Key_Down;
    const int left = Qt::Key_Left;
    const int right = Qt::Key_Right;
    QTest::newRow("row: right goes to the next bit") << row << 2 << QList<int>{right} << QList<int>{3};
    QTest::newRow("row: down goes to the next bit") << row << 2 << QList<int>{down} << QList<int>{3};
    QTest::newRow("row: left goes to the previous bit") << row << 2 << QList<int>{left} << QList<int>{1};
    QTest::newRow("row: up goes to the previous bit") << row << 2 << QList<int>{up} << QList<int>{1};
    // In the row, stepping past the last item (index 7) wraps to index 0.
    QTest::newRow("row: right from 128 wraps to 1") << row << 7 << QList<int>{right} << QList<int>{0};
    QTest::newRow("row: down from 128 wraps to 1") << row << 7 << QList<int>{down} << QList<int>{0};
    QTest::newRow("row: left from 1 wraps to 128") << row << 0 << QList<int>{left} << QList<int>{7};
    QTest::newRow("row: up from 1 wraps to 128") << row << 0 << QList<int>{up} << QList<int>{7};
    // QList<int>(8, right) is eight copies of Right; from 0 it passes 1 to 7 and then wraps back
    // to 0.
    QTest::newRow("row: eight steps right come round")
        << row << 0 << QList<int>(8, right) << QList<int>{1, 2, 3, 4, 5, 6, 7, 0};
    // Trace: 6, Right to 7, Right wraps to 0, Left wraps to 7, Up to 6.
    QTest::newRow("row: there and back") << row << 6 << QList<int>{right, right, left, up}
                                         << QList<int>{7, 0, 7, 6};
    // In the column, index 4 is the last of five items, so Down wraps to 0.
    QTest::newRow("column: down from the last wraps to the first")
        << column << 4 << QList<int>{down} << QList<int>{0};
    // Right moves to the next item even in a single column, so both axes follow item order.
    QTest::newRow("column: right goes to the next") << column << 1 << QList<int>{right} << QList<int>{2};
    QTest::newRow("column: left from the first wraps to the last")
        << column << 0 << QList<int>{left} << QList<int>{4};
    QTest::newRow("column: up goes to the previous") << column << 3 << QList<int>{up} << QList<int>{2};
}

void TestRadioGroup::arrowKeysMoveInItemOrderAndWrap()
{
    QFETCH(QString, group);
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, clicks);

    WindowGroup g(group);
    QVERIFY(g.ready());
    QRadioButton *first = g.group->button(start);
    // The mouse choice checks the start item and gives it focus, so the keys begin from a focused,
    // checked item.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(6, first->height() / 2));
    QCOMPARE(g.clicks, QList<int>{start});
    QVERIFY(first->hasFocus());
    // Drops the start click so only clicks caused by keys are compared.
    g.clicks.clear();

    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(g.clicks, clicks);
    // Every row has at least one expected click, so last() always has an element.
    const int last = clicks.last();
    QCOMPARE(g.group->itemIndex(), last);
    QVERIFY(g.group->button(last)->isChecked());
    QVERIFY(g.group->button(last)->hasFocus());
}

void TestRadioGroup::keyboardCannotEnterWithoutSelection()
{
    Fixture f;
    QVERIFY(f.ready());
    f.before->setFocus();
    QTest::keyClick(f.before, Qt::Key_Tab);
    // With no item checked, Tab skips the whole group and lands on `after`.
    QCOMPARE(QApplication::focusWidget(), f.after);

    f.choose(1);
    f.before->setFocus();
    QTest::keyClick(f.before, Qt::Key_Tab);
    // Once item 1 is checked, Tab enters the group at that item.
    QCOMPARE(QApplication::focusWidget(), f.group->button(1));
}

VELKAN_TEST_MAIN(TestRadioGroup)
#include "tst_radio_group.moc"
