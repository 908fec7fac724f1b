// The output window's value road: typing, stepping, pasting and single bits
// change the field's text, and each change reaches the bar, the port and the
// status; "Alles an" and "Alles aus" set the port alone.
#include "test_main.h"
#include "toolkit/application.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>

using Writes = QList<std::int32_t>;

// Each test builds its own Windows fixture and waits for it to be ready; w.port records every port
// call and w.boxes every message box, so a test clears the port after setup to count only the
// calls of the step it checks.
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
};

void TestOutputValue::startClearsThePortAndFocusesTheField()
{
    Windows w;
    QVERIFY(w.ready());
    // Start writes 0 to address 888 once and then reads it back once, and nothing else.
    const QList<RecordingPort::Call> start{{RecordingPort::Operation::Out, 888, 0},
                                           {RecordingPort::Operation::In, 888, 0}};
    QCOMPARE(w.port.calls(), start);
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));
    QVERIFY(w.ui.Ausgabe1->isChecked());
    QVERIFY(!w.ui.Eingabe1->isChecked());
    QVERIFY(w.ui2.Eingabe1->isChecked());
    QVERIFY(!w.form2.isVisible());
    QVERIFY(w.ui.Ed_Eingabe->hasFocus());
    QCOMPARE(w.ui.Ed_Eingabe->selectedText(), QStringLiteral("0"));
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

    // Each keystroke writes the field's whole text, so typing "999" writes 9, then 99, then 999.
    QTest::newRow("one digit replaces the selected zero") << "7" << false << Writes{7} << "7" << 7 << "7";
    // Leaving the field with Tab turns 999 into 255 and writes that once more.
    QTest::newRow("three nines, then leaving the field")
        << "999" << true << Writes{9, 99, 999, 255} << "255" << 255 << "255";
    // The bar stops at 255 (and at 0 for "-5"), while the expected status follows the port's byte:
    // 999 mod 256 is 231 and −5 mod 256 is 251.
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
    // Clears the start's Out and In, so only the typing's calls are counted.
    w.port.clear();
    // The field starts with "0" selected, so the first key replaces it.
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

    // Set before the fixture is built, so the field parses with this locale; it is reset to C
    // right after the keys, before any check that could stop the test.
    QLocale::setDefault(QLocale(locale));
    Windows w;
    QVERIFY(w.ready());
    // "42" gives the bar and status a known value that the failed input must leave alone.
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("42"));
    w.port.clear();
    // Ctrl+A selects the whole text, so the keys replace it.
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.ui.Ed_Eingabe, keys);
    QLocale::setDefault(QLocale::c());

    QVERIFY(!w.boxes.boxes().isEmpty());
    const MessageBoxWatcher::Box &box = w.boxes.boxes().front();
    QCOMPARE(box.caption, toolkit::Application::title());
    QCOMPARE(box.text, QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(shownText));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons.size(), 1);
    // Bar, port and status stay as they were; the tool goes on.
    QCOMPARE(w.ui.ProgressBar1->position(), keys == u"1,5" ? 1 : 42);
    QCOMPARE(w.ui.Label1->text(), keys == u"1,5" ? QStringLiteral("1") : QStringLiteral("42"));
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_A, Qt::ControlModifier);
    // Typing a valid value afterwards still writes it, so the error did not stop the field.
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("8"));
    QCOMPARE(w.port.writes().last(), 8);
}

void TestOutputValue::emptyingTheFieldWritesZeroTwice()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("12"));
    w.port.clear();
    // From "12" the first Backspace leaves "1" and writes 1.
    QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_Backspace);
    // The second empties the field, which then shows "0"; 0 is written twice and no error box
    // appears.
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
    // "$FF" is hexadecimal for 255.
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
    QTest::newRow("up from 254") << "254" << true << Writes{255};
    QTest::newRow("up from 255 writes nothing") << "255" << true << Writes{};
    QTest::newRow("down from 0 writes nothing") << "0" << false << Writes{};
    // A step down from 999, above the top, lands on 255 and writes it once.
    QTest::newRow("down from 999") << "999" << false << Writes{255};
}

void TestOutputValue::spinSteps()
{
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(Writes, writes);
    Windows w;
    QVERIFY(w.ready());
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

    // Only the port changes: the status reads 255 back, while the field and bar keep 5.
    QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
    QCOMPARE(w.port.writes(), Writes{255});
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("255"));
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("5"));
    QCOMPARE(w.ui.ProgressBar1->position(), 5);

    // The next step starts from the field, not from the port.
    QTest::mouseClick(w.ui.Ed_Eingabe->upButton(), Qt::LeftButton);
    QCOMPARE(w.port.writes(), (Writes{255, 6}));

    // As with "Alles an", the port alone gets 0 and the field keeps 6.
    QTest::mouseClick(w.ui.Btn_Alles_aus, Qt::LeftButton);
    QCOMPARE(w.port.writes(), (Writes{255, 6, 0}));
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));
    QCOMPARE(w.ui.Ed_Eingabe->text(), QStringLiteral("6"));
}

void TestOutputValue::singleBits_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<Writes>("writes");
    // Item i writes the single bit 1 << i, so item 7 writes 128.
    QTest::newRow("each bit") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << Writes{1, 2, 4, 8, 16, 32, 64, 128};
    // Choosing the already selected item again writes nothing.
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
    // Each single bit also becomes the field's text.
    QCOMPARE(w.ui.Ed_Eingabe->text(), QString::number(writes.last()));
}

void TestOutputValue::singleBitEqualToFieldWritesNothing()
{
    Windows w;
    QVERIFY(w.ready());
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("128"));
    // This leaves the port at 0 while the field keeps "128".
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

VELKAN_TEST_MAIN(TestOutputValue)
#include "tst_output_value.moc"
