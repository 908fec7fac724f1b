// The application's title, its default exception handler and the message boxes.
#include "message_box_watcher.h"
#include "test_main.h"
#include "toolkit/application.h"
#include "toolkit/errors.h"
#include "toolkit/event.h"
#include "toolkit/message_box.h"

#include <QTest>

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void defaultExceptionHandler_data();
    void defaultExceptionHandler();
    void informationBox_data();
    void informationBox();
};

void TestApplication::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Each row passes the program path to titleFor; the title is the file name cut at its first
    // dot, so "/x/my.Tool.bin" gives "my.Tool.bin", then "my".
    QTest::newRow("plain name") << "/usr/bin/velkan" << "velkan";
    // The first letter keeps its case and only the rest is lowered, so "velkan" above stays
    // lowercase while "VELKAN" becomes "Velkan".
    QTest::newRow("first letter kept, rest lowered") << "/opt/VELKAN" << "Velkan";
    QTest::newRow("cut at the first dot") << "/x/Velkan.exe" << "Velkan";
    QTest::newRow("several dots") << "/x/my.Tool.bin" << "my";
    QTest::newRow("folder with dots ignored") << "/a.b/c/Tool" << "Tool";
    // The first dot is at index 0 here, so cutting there leaves the empty title.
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
    QTest::newRow("full stop added") << "'-' ist kein gültiger Integerwert"
                                     << "'-' ist kein gültiger Integerwert.";
    QTest::newRow("full stop kept") << "Fertig." << "Fertig.";
    QTest::newRow("no stop after a bracket") << "Fehler 8)" << "Fehler 8)";
    const QString withNul = QStringLiteral("'1") + QChar(0) + QStringLiteral("' ist kein gültiger Integerwert");
    // QString holds the NUL as an ordinary character, so the expected box text is the whole
    // message with the full stop after it, not the part before the NUL.
    QTest::newRow("a pasted NUL does not cut the text") << withNul << withNul + u'.';
}

void TestApplication::defaultExceptionHandler()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    MessageBoxWatcher watcher;
    bool restRan = false;
    // The throw ends the lambda at once, so restRan staying false shows guarded catches the
    // exception and does not go on with the rest.
    toolkit::guarded([&] {
        throw toolkit::EConvertError(message);
        restRan = true;
    });
    QVERIFY(!restRan);
    QCOMPARE(watcher.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = watcher.boxes().front();
    QCOMPARE(box.caption, toolkit::Application::title());
    // titleFor applied to this test's own executable gives "tst_application": no dot to cut and
    // nothing to lower after the first letter.
    QCOMPARE(box.caption, QStringLiteral("tst_application"));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
}

void TestApplication::informationBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << "Durchlauf abgeschlossen" << "Durchlauf abgeschlossen";
    // Each carriage return becomes a line break, so "\r\r" yields an empty line between "zwei" and
    // "vier".
    QTest::newRow("carriage returns break lines") << "eins\rzwei\r\rvier" << "eins\nzwei\n\nvier";
    QTest::newRow("empty") << "" << "";
}

void TestApplication::informationBox()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    MessageBoxWatcher watcher;
    // The caption goes through unchanged: unlike the exception text, no full stop is added after
    // the bracket.
    toolkit::showInformation(QStringLiteral("Fehler 8)"), text);
    QCOMPARE(watcher.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = watcher.boxes().front();
    QCOMPARE(box.caption, QStringLiteral("Fehler 8)"));
    QCOMPARE(box.text, shown);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons.size(), 1);
}

VELKAN_TEST_MAIN(TestApplication)
#include "tst_application.moc"
