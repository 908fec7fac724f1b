// The radio group: when a choice counts as a click, clearing, and the keyboard.
#include "test_main.h"
#include "toolkit/radio_group.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A window holding a button, the group and a second button; clicks gets the group's itemIndex at
// every onClick, so each entry is one counted click.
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
        // Created after the group, so Tab goes from the group to this button.
        after = new QPushButton(QStringLiteral("nachher"), &window);
        after->setGeometry(0, 120, 80, 20);
        group->onClick.connect(this, &Fixture::clicked);
        window.resize(200, 150);
        window.show();
        window.activateWindow();
    }
    void clicked() { clicks.append(group->itemIndex()); }
    // On the item's indicator, where a user clicks.
    void choose(int index)
    {
        QRadioButton *item = group->button(index);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }
    // Waits until the window is active, so mouse and key events reach its widgets.
    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

class TestRadioGroup : public QObject {
    Q_OBJECT

private slots:
    void choosingCountsOnlyAsAChange();
    void clearingRunsNoClick();
    void settingAnItemClicks();
    void arrowKeysChooseEachItemReached();
    void keyboardCannotEnterWithoutSelection();
};

void TestRadioGroup::choosingCountsOnlyAsAChange()
{
    Fixture f;
    QVERIFY(f.ready());
    QCOMPARE(f.group->itemIndex(), -1);
    f.choose(1);
    // Choosing the checked item again is no change and adds no click.
    f.choose(1);
    f.choose(2);
    QCOMPARE(f.clicks, (QList<int>{1, 2}));
}

void TestRadioGroup::clearingRunsNoClick()
{
    Fixture f;
    QVERIFY(f.ready());
    f.choose(0);
    // Setting -1 unchecks every item without a click.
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
    // A programmatic choice clicks like a user's, once; repeating the same index adds nothing.
    f.group->setItemIndex(2);
    f.group->setItemIndex(2);
    QCOMPARE(f.clicks, QList<int>{2});
    QVERIFY(f.group->button(2)->isChecked());
}

void TestRadioGroup::arrowKeysChooseEachItemReached()
{
    Fixture f;
    QVERIFY(f.ready());
    f.choose(0);
    QTest::keyClick(f.group->button(0), Qt::Key_Down);
    // The first Down moved focus to item 1, so the next key goes to the focused widget; each item
    // reached adds a click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f.clicks, (QList<int>{0, 1, 2}));
    QVERIFY(f.group->button(2)->hasFocus());
}

void TestRadioGroup::keyboardCannotEnterWithoutSelection()
{
    Fixture f;
    QVERIFY(f.ready());
    f.before->setFocus();
    // With no item checked, Tab skips the group and lands on "nachher".
    QTest::keyClick(f.before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.after);

    f.choose(1);
    f.before->setFocus();
    QTest::keyClick(f.before, Qt::Key_Tab);
    // With item 1 checked, Tab enters the group on that item.
    QCOMPARE(QApplication::focusWidget(), f.group->button(1));
}

VELKAN_TEST_MAIN(TestRadioGroup)
#include "tst_radio_group.moc"
