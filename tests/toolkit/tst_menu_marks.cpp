// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers

// The menus' check marks as the user sees them: a mark where an item is checked,
// nothing where it is not, and the texts in line either way.
#include "test_main.h"
#include "toolkit/widgets/menu.h"

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// A window with the menu "Velkan" holding the same caption three times: checked,
// unchecked and not checkable.
struct Fixture {
    QMainWindow window;
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("Velkan"));
    QAction *checked = menu->addAction(QStringLiteral("Einlesen"));
    QAction *unchecked = menu->addAction(QStringLiteral("Einlesen"));
    QAction *plain = menu->addAction(QStringLiteral("Einlesen"));

    Fixture()
    {
        checked->setCheckable(true);
        checked->setChecked(true);
        unchecked->setCheckable(true);
        toolkit::checkMarksByHandlersOnly(window.menuBar());
        window.resize(320, 200);
        window.show();
    }

    // The item as drawn in the open menu, with no item under the mouse; inside
    // the menu's frame, which the first and last items touch.
    [[nodiscard]] QImage item(QAction *action) const
    {
        return menu->grab(menu->actionGeometry(action).adjusted(2, 2, -2, -2)).toImage();
    }
};

} // namespace

class TestMenuMarks : public QObject {
    Q_OBJECT

private slots:
    void markOnlyWhereChecked();
};

void TestMenuMarks::markOnlyWhereChecked()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.menu->popup(f.window.mapToGlobal(QPoint(0, 30)));
    QVERIFY(QTest::qWaitForWindowExposed(f.menu));
    f.menu->setActiveAction(nullptr);

    // Unchecked, the item looks exactly like one that cannot be checked: no
    // empty box, and its text where the checked item's text is.
    QCOMPARE(f.item(f.unchecked), f.item(f.plain));
    QVERIFY(f.item(f.checked) != f.item(f.plain));
    QCOMPARE(f.menu->actionGeometry(f.checked).width(), f.menu->actionGeometry(f.plain).width());

    // The mark follows the check state both ways.
    f.checked->setChecked(false);
    f.unchecked->setChecked(true);
    f.menu->update();
    QCOMPARE(f.item(f.checked), f.item(f.plain));
    QVERIFY(f.item(f.unchecked) != f.item(f.plain));
    f.menu->close();
}

VELKAN_TEST_MAIN(TestMenuMarks)
#include "tst_menu_marks.moc"
