// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The menus of both windows: switching between them with the check marks, and
// the information boxes with their texts, line by line.
#include "test_main.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

namespace {

struct Marks {
    bool form1Eingabe, form1Ausgabe, form2Eingabe, form2Ausgabe;
    bool operator==(const Marks &) const = default;
};

Marks marks(Windows &w)
{
    return {w.ui.Eingabe1->isChecked(), w.ui.Ausgabe1->isChecked(), w.ui2.Eingabe1->isChecked(),
            w.ui2.Ausgabe1->isChecked()};
}

// Opens the menu of the window's menu bar and chooses the item, as a user does.
void choose(QMainWindow &window, QMenu *menu, QAction *item)
{
    QMenuBar *bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Whether the open menu draws anything in the mark column of the item, left of
// its text: a check mark, or the empty box some styles draw.
bool drawsAMark(QMenu *menu, QAction *item)
{
    const QImage image = menu->grab(menu->actionGeometry(item).adjusted(2, 2, 0, -2)).toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 18; ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

// What the window's menu "Velkan" shows beside "Einlesen" and "Ausgeben".
QList<bool> drawnMarks(QMainWindow &window, QMenu *menu, QAction *eingabe, QAction *ausgabe)
{
    menu->popup(window.mapToGlobal(QPoint(0, 0)));
    if (!QTest::qWaitForWindowExposed(menu))
        return {};
    menu->setActiveAction(nullptr);
    const QList<bool> shown{drawsAMark(menu, eingabe), drawsAMark(menu, ausgabe)};
    menu->close();
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Marks)

class TestMenus : public QObject {
    Q_OBJECT

private slots:
    void switching();
    void focusComesBack_data();
    void focusComesBack();
    void marksAreDrawnOnlyWhereChecked();
    void outputInUseOnlyRenewsItsMarks();
    void inputsEinlesenChangesNothing();
    void informationBoxes_data();
    void informationBoxes();
    void runGoesOnBehindABox();
};

void TestMenus::switching()
{
    Windows w;
    QVERIFY(w.ready());
    QCOMPARE(marks(w), (Marks{false, true, true, false}));

    choose(w.form1, w.ui.Velkan, w.ui.Eingabe1);
    QVERIFY(!w.form1.isVisible());
    QVERIFY(w.form2.isVisible());
    QCOMPARE(marks(w), (Marks{true, false, true, false}));

    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    choose(w.form2, w.ui2.Velkan, w.ui2.Ausgabe1);
    QVERIFY(w.form1.isVisible());
    QVERIFY(!w.form2.isVisible());
    // Only the output window's marks follow; the input window's stay as created.
    QCOMPARE(marks(w), (Marks{false, true, true, false}));
}

void TestMenus::focusComesBack_data()
{
    QTest::addColumn<QString>("focus"); // the control that has it before the switch
    QTest::addColumn<QString>("field"); // the field's text before the switch
    QTest::newRow("value field, as at start") << "Ed_Eingabe" << "7";
    QTest::newRow("value field holding 999: not limited") << "Ed_Eingabe" << "999";
    QTest::newRow("Alles an, where the user moved it") << "Btn_Alles_an" << "7";
}

// Switching to the input window and back gives the focus back to the control
// that had it: digits go on into the field, and Space does not press
// "Alles aus". Going away through the menu does not limit the field's number
// nor write anything. (The offscreen platform gives the focus back by itself;
// e2e_windows shows the fault where X and the window manager took it away.)
void TestMenus::focusComesBack()
{
    QFETCH(QString, focus);
    QFETCH(QString, field);
    Windows w;
    QVERIFY(w.ready());
    w.ui.Ed_Eingabe->assign(field);
    auto *control = child<QWidget>(w.form1, focus.toLatin1().constData());
    control->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
    const qsizetype writes = w.port.writes().size();

    choose(w.form1, w.ui.Velkan, w.ui.Eingabe1);
    QVERIFY(QTest::qWaitForWindowActive(&w.form2));
    choose(w.form2, w.ui2.Velkan, w.ui2.Ausgabe1);
    QVERIFY(QTest::qWaitForWindowActive(&w.form1));

    QTRY_COMPARE(QApplication::focusWidget(), control);
    QCOMPARE(w.ui.Ed_Eingabe->text(), field);
    QCOMPARE(w.port.writes().size(), writes);
}

// The marks as the user sees them: one beside the window in use, nothing
// beside the other.
void TestMenus::marksAreDrawnOnlyWhereChecked()
{
    Windows w;
    QVERIFY(w.ready());
    QCOMPARE(drawnMarks(w.form1, w.ui.Velkan, w.ui.Eingabe1, w.ui.Ausgabe1), (QList<bool>{false, true}));

    choose(w.form1, w.ui.Velkan, w.ui.Eingabe1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QCOMPARE(drawnMarks(w.form2, w.ui2.Velkan, w.ui2.Eingabe1, w.ui2.Ausgabe1), (QList<bool>{true, false}));
    QCOMPARE(drawnMarks(w.form1, w.ui.Velkan, w.ui.Eingabe1, w.ui.Ausgabe1), (QList<bool>{true, false}));
}

void TestMenus::outputInUseOnlyRenewsItsMarks()
{
    Windows w;
    QVERIFY(w.ready());
    choose(w.form1, w.ui.Velkan, w.ui.Ausgabe1);
    QVERIFY(w.form1.isVisible());
    QVERIFY(!w.form2.isVisible());
    QCOMPARE(marks(w), (Marks{false, true, true, false}));
}

void TestMenus::inputsEinlesenChangesNothing()
{
    Windows w;
    QVERIFY(w.ready());
    choose(w.form1, w.ui.Velkan, w.ui.Eingabe1);
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    choose(w.form2, w.ui2.Velkan, w.ui2.Eingabe1);
    choose(w.form2, w.ui2.Velkan, w.ui2.Eingabe1);
    QVERIFY(w.form2.isVisible());
    QVERIFY(!w.form1.isVisible());
    QCOMPARE(marks(w), (Marks{true, false, true, false}));
}

void TestMenus::informationBoxes_data()
{
    QTest::addColumn<bool>("inOutputWindow");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");

    const QStringList documentation{
        "Das Programm \"Velkan\" (Parallelport Input/Output) dient",
        "zum Ausgeben eines Bytes über LPT. Gleichzeitig",
        "wird der Port ausgelsen und der Status an das Programm",
        "übergeben. Das Ausgeben kann durch die Eingabe einer Dezimalen ",
        "Zahl, durch ein Spin-Feld, durch anklicken der einzelnen Lampen",
        "und durch diverse Durchläufe sattfinden.",
        "",
        "Das Einlesen soll ein Byte aus dem LPT in eine Exel-",
        "Tabelle schreiben siehe dazu Programmhilfe.",
        "",
        "Der Parallelport wird duch die IO.dll angesteuert",
        "diese wird vor starten der Programms in dden system32 ordner von",
        "Windows kopiert.",
        "",
        "Es ist Kompatibel:",
        "zu Windows 95/98/ME/2000/NT und XP.",
    };
    const QStringList help{
        "Einlsen: Das Einlesen ist noch in Arbei. Die grobe vorstellung ist,",
        "das ein Byte in ein Exeltabelle eingelesen wird die man zuvor",
        "erstellt oder die von dem Programm selbst erstell wird. ",
    };
    QTest::newRow("Dokumentation") << true << "Programminfos1" << "Dokumentation" << documentation;
    QTest::newRow("Programmhilfe") << true << "Programmhilfe1" << "Programmhife" << help;
    QTest::newRow("Copyright") << true << "cBrenkel1" << "Copyright"
                               << QStringList{"Velkan stammt von den Velkan-Entwicklern."};
    QTest::newRow("input window's Programminfos") << false << "Programminfos1" << "Programminfos" << QStringList{""};
    QTest::newRow("input window's Programmhilfe") << false << "Programmhilfe1" << "Programmhife" << QStringList{""};
    QTest::newRow("input window's Copyright") << false << "cBrenkel1" << "Copyright" << QStringList{""};
}

void TestMenus::informationBoxes()
{
    QFETCH(bool, inOutputWindow);
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);

    Windows w;
    QVERIFY(w.ready());
    QMainWindow &window = inOutputWindow ? static_cast<QMainWindow &>(w.form1) : w.form2;
    if (!inOutputWindow) {
        w.form1.hide();
        w.form2.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    }
    QMenu *info = window.findChild<QMenu *>(QStringLiteral("Info"));
    QAction *action = window.findChild<QAction *>(item);
    QVERIFY(info && action);
    QCOMPARE(info->title(), QStringLiteral("INFO"));
    choose(window, info, action);
    QVERIFY(waitFor([&] { return w.boxes.boxes().size() == 1 && !w.boxes.isBoxOpen(); }));

    const MessageBoxWatcher::Box &box = w.boxes.boxes().front();
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text.split(u'\n'), lines);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons.size(), 1);
}

void TestMenus::runGoesOnBehindABox()
{
    Windows w;
    QVERIFY(w.ready());
    chooseItem(w.ui.RadioGroup1, 2); // "Endlos Rauf"
    QTest::keyClick(w.ui.ScrollBar1, 'A');
    w.boxes.setCloseAfter(300);
    qsizetype atBox = -1;
    w.boxes.whenShown = [&](const MessageBoxWatcher::Box &) { atBox = w.port.writes().size(); };
    // Returns when the box is closed; the run stepped on meanwhile.
    w.ui.Programmhilfe1->trigger();
    QVERIFY(atBox >= 0);
    QVERIFY2(w.port.writes().size() > atBox + 20, qPrintable(QString::number(w.port.writes().size() - atBox)));
}

VELKAN_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
