// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The application's title, its default exception handler and the message boxes.
#include "message_box_watcher.h"
#include "test_main.h"
#include "toolkit/process/application.h"
#include "toolkit/exceptions/errors.h"
#include "toolkit/exceptions/event.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/widgets/scroll_bar.h"
#include "toolkit/widgets/spin_edit.h"
#include "toolkit/time/timer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <new>

namespace {

// The entries of the right-click menu a user gets on `widget`, without their
// accelerator marks and separators.
QStringList contextMenuOf(QWidget *widget)
{
    QStringList entries;
    // Set once the first popup has been read, so later ticks leave any other popup alone and the
    // wait below can end.
    bool seen = false;
    // The menu may be modal, so it is read and closed from the event loop.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr || seen)
            return;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                entries << action->text().remove(u'&').section(u'\t', 0, 0);
        seen = true;
        // Closing the menu lets a menu opened with exec() return, so the sendEvent call below can
        // finish.
        menu->close();
    });
    reader.start(10);
    // The event is aimed at the widget's centre, given both in widget coordinates and mapped to
    // the screen.
    const QPoint inside(widget->width() / 2, widget->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, widget->mapToGlobal(inside));
    // sendEvent delivers at once; if the widget runs its menu modally, this call returns only
    // after the timer has closed it.
    QApplication::sendEvent(widget, &event);
    // After five seconds with no popup the result is the single entry "(no menu)", so the
    // comparison fails with a readable value.
    if (!QTest::qWaitFor([&] { return seen; }, 5000))
        return {QStringLiteral("(no menu)")};
    return entries;
}

} // namespace

// Declared ahead so Q_DECLARE_METATYPE can make it usable as a data column; its enumerators are
// defined further down.
enum class Thrower;
Q_DECLARE_METATYPE(Thrower)

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void defaultExceptionHandler_data();
    void defaultExceptionHandler();
    void guardedGoesToRegisteredHandler();
    void shortageOfMemoryIsOneBox_data();
    void shortageOfMemoryIsOneBox();
    void informationBox_data();
    void informationBox();
    void errorBoxWrapsLongNames_data();
    void errorBoxWrapsLongNames();
    void qtTextsAreGerman_data();
    void qtTextsAreGerman();
    void standardButtonsAreGerman();
};

// The rows trace titleFor: the last path component, cut at its first dot, first letter as it is,
// the rest lowered; "/x/my.Tool.bin" gives "my.Tool.bin", then "my".
void TestApplication::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "/usr/bin/velkan" << "velkan";
    QTest::newRow("first letter kept, rest lowered") << "/opt/VELKAN" << "Velkan";
    QTest::newRow("cut at the first dot") << "/x/Velkan.exe" << "Velkan";
    QTest::newRow("several dots") << "/x/my.Tool.bin" << "my";
    QTest::newRow("folder with dots ignored") << "/a.b/c/Tool" << "Tool";
    // A name that starts with a dot is cut before its first letter, so the title is empty.
    QTest::newRow("leading dot leaves nothing") << "/x/.hidden" << "";
}

void TestApplication::title()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(toolkit::Application::titleFor(path), expected);
}

void TestApplication::defaultExceptionHandler_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The handler adds a full stop only where the message ends neither in '.' nor in ')', as the
    // next two rows show.
    QTest::newRow("full stop added") << "'-' ist kein gültiger Integerwert"
                                     << "'-' ist kein gültiger Integerwert.";
    QTest::newRow("full stop kept") << "Fertig." << "Fertig.";
    QTest::newRow("no stop after a bracket") << "Fehler 8)" << "Fehler 8)";
    // The NUL sits inside the text; the shown text must keep all of it and still get its full
    // stop.
    const QString withNul = QStringLiteral("'1") + QChar(0) + QStringLiteral("' ist kein gültiger Integerwert");
    QTest::newRow("a pasted NUL does not cut the text") << withNul << withNul + u'.';
}

void TestApplication::defaultExceptionHandler()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    MessageBoxWatcher watcher;
    bool restRan = false;
    // guarded catches the exception and hands it to the registered handler; restRan proves the
    // lambda stopped at the throw.
    toolkit::guarded([&] {
        throw toolkit::EConvertError(message);
        restRan = true;
    });
    QVERIFY(!restRan);
    QCOMPARE(watcher.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = watcher.boxes().front();
    QCOMPARE(box.caption, toolkit::Application::title());
    // The test binary's title keeps its lowercase first letter, since titleFor keeps the first
    // letter as it is.
    QCOMPARE(box.caption, QStringLiteral("tst_application"));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
}

namespace {

// At file scope so a plain function can store it: handlers are compared as function addresses,
// which rules out a capturing lambda.
std::exception_ptr g_caught;
void keepException(const std::exception_ptr &error) { g_caught = error; }

} // namespace

// guarded() knows only the handler registered with it: the application
// object's while it exists, any other put in its place, none after it.
void TestApplication::guardedGoesToRegisteredHandler()
{
    MessageBoxWatcher watcher;
    // setExceptionHandler returns the handler it replaces; while the application object exists,
    // that is Application::handleException.
    const toolkit::ExceptionHandler applications = toolkit::setExceptionHandler(keepException);
    QVERIFY(applications == &toolkit::Application::handleException);
    toolkit::guarded([] { throw toolkit::EConvertError(QStringLiteral("Fehler 8)")); });
    // Putting the application's handler back returns keepException, which proves it was the one
    // installed; later tests get boxes again.
    QVERIFY(toolkit::setExceptionHandler(applications) == &keepException);
    // keepException shows nothing, so no box may appear.
    QVERIFY(watcher.boxes().isEmpty());
    QVERIFY(g_caught);
    // The stored pointer rethrows the exception with its original type.
    QVERIFY_THROWS_EXCEPTION(toolkit::EConvertError, std::rethrow_exception(g_caught));
}

// Guarded throws inside guarded itself, QtTimer from a lambda Qt's event loop runs, EveryTick from
// two toolkit timers ticking on.
enum class Thrower { Guarded, QtTimer, EveryTick };

void TestApplication::shortageOfMemoryIsOneBox_data()
{
    QTest::addColumn<Thrower>("thrower");
    QTest::newRow("in a handler of the tool's own") << Thrower::Guarded;
    QTest::newRow("in a handler Qt runs itself") << Thrower::QtTimer;
    QTest::newRow("on every tick of two timers, also inside the box") << Thrower::EveryTick;
}

// Memory running short inside a handler shows one box in the tool's language,
// and the tool goes on: no exception reaches Qt's event loop.
void TestApplication::shortageOfMemoryIsOneBox()
{
    QFETCH(Thrower, thrower);
    MessageBoxWatcher watcher(thrower == Thrower::EveryTick ? 200 : 0);
    // The timers' handlers fail 20 times, most of them while the box is open.
    int thrown = 0;
    // Throws bad_alloc on its first 20 calls and returns quietly after that; Guarded and QtTimer
    // call it once, so thrown stays at 1.
    const auto shortage = [&thrown] {
        if (thrown == 20)
            return;
        ++thrown;
        throw std::bad_alloc();
    };
    // A timer waits for its own handler, box and all; the other one ticks on
    // inside the box.
    std::array<toolkit::Timer, 2> timers;
    switch (thrower) {
    case Thrower::Guarded:
        toolkit::guarded(shortage);
        break;
    case Thrower::QtTimer:
        QTimer::singleShot(0, shortage);
        break;
    case Thrower::EveryTick:
        for (std::size_t i = 0; i < timers.size(); ++i) {
            timers[i].onTimer.connect(shortage);
            // Intervals of 5 and 7 ms (5 + 2 * i), so the two timers fall out of step.
            timers[i].setInterval(5 + 2 * int(i));
            timers[i].setEnabled(true);
        }
        break;
    }
    QTRY_VERIFY(!watcher.boxes().isEmpty());
    if (thrower == Thrower::EveryTick)
        QTRY_COMPARE(thrown, 20);
    QTRY_VERIFY(!watcher.isBoxOpen());
    // One box for all the failures, also those thrown while the box was open.
    QCOMPARE(watcher.boxes().size(), 1);
    QCOMPARE(watcher.boxes().front().text, QStringLiteral("Nicht genügend Arbeitsspeicher."));
    QCOMPARE(watcher.boxes().front().icon, QMessageBox::Critical);
}

void TestApplication::informationBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << "Durchlauf abgeschlossen" << "Durchlauf abgeschlossen";
    // Each '\r' becomes '\n', so "\r\r" leaves an empty line.
    QTest::newRow("carriage returns break lines") << "eins\rzwei\r\rvier" << "eins\nzwei\n\nvier";
    QTest::newRow("empty") << "" << "";
}

void TestApplication::informationBox()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MessageBoxWatcher watcher;
    // The first argument is the box's caption, checked below.
    toolkit::showInformation(QStringLiteral("Fehler 8)"), text);
    QCOMPARE(watcher.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = watcher.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Fehler 8)"));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.icon, QMessageBox::Information);
    // Only the number of buttons is checked, not their texts.
    QCOMPARE(box.buttons.size(), 1);
}

void TestApplication::errorBoxWrapsLongNames_data()
{
    QTest::addColumn<QString>("text");
    // 250 letters and ".csv" make 254 characters, all ASCII, so 254 bytes.
    const QString name = QString(250, u'a') + QStringLiteral(".csv");
    QTest::newRow("a name of 254 bytes")
        << QStringLiteral("Die Aufzeichnung konnte nicht als „%1“ gespeichert werden: Zugriff verweigert (EACCES).")
               .arg(name);
    // Three path segments of 60 'ä' each, with no space to break at.
    QTest::newRow("a long path of umlauts")
        << QStringLiteral("Der Ordner „/%1/%1/%1“ lässt sich nicht anlegen.").arg(QString(60, u'ä'));
}

// A long name wraps inside the box, which keeps its usual width (half the
// screen at most) instead of growing to the screen's; the words are kept.
void TestApplication::errorBoxWrapsLongNames()
{
    QFETCH(QString, text);
    int width = 0;
    int screenWidth = 0;
    QString shown;
    QTimer reader;
    // showError returns only once the box is closed, so this timer reads the box from inside its
    // event loop; width != 0 keeps it to one reading.
    QObject::connect(&reader, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || width != 0)
            return;
        width = box->width();
        screenWidth = box->screen()->availableGeometry().width();
        shown = box->text();
        // Clicking OK closes the box and lets showError return.
        box->button(QMessageBox::Ok)->click();
    });
    reader.start(10);
    toolkit::showError(QStringLiteral("velkan"), text);
    QVERIFY(width > 0);
    // On a screen 1920 wide the limit is min(960, 500) + 60 = 560 pixels.
    QVERIFY2(width <= std::min(screenWidth / 2, 500) + 60,
             qPrintable(QStringLiteral("the box is %1 pixels wide on a screen of %2").arg(width).arg(screenWidth)));
    // The zero-width spaces (U+200B) are stripped before the comparison; everything else must be
    // the text as given.
    QCOMPARE(shown.remove(QChar(0x200B)), text);
}

void TestApplication::qtTextsAreGerman_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("value field")
        << "field"
        << QStringList{QStringLiteral("Rückgängig"), QStringLiteral("Wiederherstellen"),
                       QStringLiteral("Ausschneiden"), QStringLiteral("Kopieren"),
                       QStringLiteral("Einfügen"), QStringLiteral("Löschen"),
                       QStringLiteral("Alles auswählen")};
    QTest::newRow("speed bar")
        << "bar"
        << QStringList{QStringLiteral("Hierher scrollen"), QStringLiteral("Linker Rand"),
                       QStringLiteral("Rechter Rand"), QStringLiteral("Eine Seite nach links"),
                       QStringLiteral("Eine Seite nach rechts"), QStringLiteral("Nach links scrollen"),
                       QStringLiteral("Nach rechts scrollen")};
}

void TestApplication::qtTextsAreGerman()
{
    QFETCH(QString, control);
    QFETCH(QStringList, entries);
    QWidget window;
    // Both controls sit in one shown window, so mapToGlobal gives real screen positions for the
    // menu.
    auto *field = new toolkit::SpinEdit(&window);
    field->setGeometry(64, 16, 65, 34);
    auto *bar = new toolkit::ScrollBar(&window);
    bar->setGeometry(64, 150, 169, 16);
    window.resize(320, 331);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The cast gives both branches of the conditional one type.
    const QStringList shown = contextMenuOf(control == u"field" ? static_cast<QWidget *>(field) : bar);
    QCOMPARE(shown, entries);
}

void TestApplication::standardButtonsAreGerman()
{
    // The box is never shown; the button texts are read straight from it.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Close);
    // "OK" is compared as it is; the other texts have their accelerator marks removed first.
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
    QCOMPARE(box.button(QMessageBox::Close)->text().remove(u'&'), QStringLiteral("Schließen"));
}

VELKAN_TEST_MAIN(TestApplication)
#include "tst_application.moc"
