// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The input window "Einlesen": its lamps and status byte, when it reads the
// port, recording with and without "Nur Änderungen", saving through the dialog
// (new files, appending, refused and failed saves), the question when the tool
// is closed with an unsaved recording, and the save after a signal.
#include "file_dialog_driver.h"
#include "forms/connector_view.h"
#include "forms/recording_panel.h"
#include "forms/save_dialog.h"
#include "recording/files/xlsx_writer.h"
#include "port/loopback_port.h"
#include "test_main.h"
#include "toolkit/process/termination.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

namespace {

toolkit::Application &application() { return *static_cast<toolkit::Application *>(qApp); }

// The windows with the input window in use, switched to through the menu.
struct InputWindow : Windows {
    InputWindow() { ui.Eingabe1->trigger(); }

    template <typename T>
    T *input(const char *name)
    {
        return child<T>(form2, name);
    }
    QPushButton *button(const char *name) { return input<QPushButton>(name); }
    QTableView *table() { return input<QTableView>("Tabelle"); }
    int rows() { return table()->model()->rowCount(); }
    QString cell(int row, int column) { return table()->model()->index(row, column).data().toString(); }
    int statusReads() const
    {
        return int(std::count_if(port.calls().begin(), port.calls().end(), [](const RecordingPort::Call &c) {
            return c.operation == RecordingPort::Operation::In && c.port == 889;
        }));
    }
    // Waits until the status has been read `count` more times: each write
    // below is followed by a reading however late the timer ticks.
    [[nodiscard]] bool readAgain(int count = 1)
    {
        const int from = statusReads();
        return waitFor([&] { return statusReads() >= from + count; });
    }
    void chooseInterval(int milliseconds)
    {
        auto *box = input<QComboBox>("ComboBox_Intervall");
        box->setCurrentIndex(box->findData(milliseconds));
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recording of a few rows at 5 ms.
void record(InputWindow &w, int rows)
{
    w.chooseInterval(5);
    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.rows() >= rows, 10'000);
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
}

} // namespace

class TestInputWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void lampsAndByte_data();
    void lampsAndByte();
    void readsWhileShownOrRecording();
    void opensOnTheRecordButton();
    void returnGivesTheSafeAnswer_data();
    void returnGivesTheSafeAnswer();
    void recording_data();
    void recording();
    void followsTheLoopbackPlug();
    void controlPinsSwitch_data();
    void controlPinsSwitch();
    void controlPinFaultStopsRecording();
    void socketShowsEveryLine();
    void dataLinesRead_data();
    void dataLinesRead();
    void dataLinesCannotTurn();
    void ackPulsesCounted();
    void ackCountHeldAcrossPauseAndSwitch();
    void ackCountSaysImpulsOrImpulse_data();
    void ackCountSaysImpulsOrImpulse();
    void outputWritesLogged();

    void tableCarriesTheLines_data();
    void tableCarriesTheLines();
    void timeColumnFitsLongRecordings_data();
    void timeColumnFitsLongRecordings();
    void save_data();
    void save();
    void savedTwiceToOneCsv();
    void tooLongForXlsx_data();
    void tooLongForXlsx();
    void failedSaveKeepsRecording();

    void closingQuestion_data();
    void closingQuestion();
    // Last: the end without a user stays in force for the rest of the process.
    void signalSavesRecording();
    void journalUnusable();

private:
    QTemporaryDir m_dir;
};

void TestInputWindow::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("daten")).toLocal8Bit());
}

void TestInputWindow::lampsAndByte_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shown"); // decimal, hex, binary
    QTest::addColumn<QString>("levels");    // pins 15, 13, 12, 10, 11; 1 high

    QTest::newRow("nothing plugged in") << 127 << QStringList{"127", "$7F", "01111111"} << "11111";
    QTest::newRow("all low") << 135 << QStringList{"135", "$87", "10000111"} << "00000";
    QTest::newRow("only BUSY high") << 7 << QStringList{"7", "$07", "00000111"} << "00001";
    QTest::newRow("ERROR and ACK high") << (0x87 | 0x08 | 0x40)
                                        << QStringList{"207", "$CF", "11001111"} << "10010";
}

void TestInputWindow::lampsAndByte()
{
    QFETCH(int, status);
    QFETCH(QStringList, shown);
    QFETCH(QString, levels);

    InputWindow w;
    w.port.setStatus(std::uint8_t(status));
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QTRY_COMPARE(w.input<QLabel>("Label_Byte")->text(), shown[0]);
    QCOMPARE(w.input<QLabel>("Label_Hex")->text(), shown[1]);
    QCOMPARE(w.input<QLabel>("Label_Bin")->text(), shown[2]);
    auto *socket = w.input<forms::ConnectorView>("Stecker");
    QString seen;
    QString told;
    for (const int pin : {15, 13, 12, 10, 11}) {
        seen += socket->pinHigh(pin) ? u'1' : u'0';
        told += socket->pinToolTip(pin).section(u'\n', 0, 0).endsWith(QStringLiteral("hoch")) ? u'1' : u'0';
    }
    QCOMPARE(seen, levels);
    QCOMPARE(told, levels);
    QVERIFY(socket->pinToolTip(12).startsWith(QStringLiteral("Pin 12 PAPER END: ")));
    QVERIFY(socket->pinToolTip(11).contains(QStringLiteral("Statusregister 889 ($379), Bit 7, vom Port invertiert\nEingang")));
}

void TestInputWindow::readsWhileShownOrRecording()
{
    Windows hidden;
    QVERIFY(hidden.ready());
    QTest::qWait(250);
    QCOMPARE(std::count_if(hidden.port.calls().begin(), hidden.port.calls().end(),
                           [](const RecordingPort::Call &c) { return c.port == 889; }),
             0); // the input window was never shown

    InputWindow w;
    w.chooseInterval(20);
    QTRY_VERIFY(w.statusReads() >= 3); // shown: read at the interval

    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    w.ui2.Ausgabe1->trigger(); // back to the output window; the recording goes on
    QVERIFY(w.form2.isHidden());
    const int rowsWhenHidden = w.rows();
    const auto samples = [&w] { return w.form2.findChild<QLabel *>(QStringLiteral("Label_Zeilen")); };
    const int readsWhenHidden = w.statusReads();
    QTRY_VERIFY(w.statusReads() >= readsWhenHidden + 5);
    QCOMPARE(w.rows(), rowsWhenHidden); // the table catches up only when shown
    w.ui.Eingabe1->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QVERIFY(w.rows() >= rowsWhenHidden + 5);
    QCOMPARE(samples()->text(), QStringLiteral("%1 Zeilen").arg(w.rows()));

    // Paused and hidden: no more reads.
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
    w.ui2.Ausgabe1->trigger();
    const int reads = w.statusReads();
    QTest::qWait(150);
    QCOMPARE(w.statusReads(), reads);
}

// Opened through the menu, the window has the focus on "Aufzeichnen": a
// Space right away records and switches no line of the socket.
void TestInputWindow::opensOnTheRecordButton()
{
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.form2));
    QCOMPARE(QApplication::focusWidget(), w.button("Btn_Aufzeichnen"));
    w.port.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(w.rows() > 0);
    for (const RecordingPort::Call &call : w.port.calls())
        QVERIFY2(!(call.operation == RecordingPort::Operation::Out && call.port == 890),
                 qPrintable(QString::number(call.value)));
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
}

void TestInputWindow::returnGivesTheSafeAnswer_data()
{
    QTest::addColumn<QString>("question");
    QTest::newRow("emptying an unsaved recording") << "Trotzdem leeren?";
    QTest::newRow("turning the data lines back to outputs") << "Umschalten?";
}

// Return on a question whose "Ja" loses a recording or drives the data
// lines answers "Nein": nothing is lost, nothing driven.
void TestInputWindow::returnGivesTheSafeAnswer()
{
    QFETCH(QString, question);
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    auto *dataLines = w.input<QCheckBox>("CheckBox_Datenleitungen");
    if (question == u"Umschalten?")
        QTest::mouseClick(dataLines, Qt::LeftButton);
    record(w, 2);
    const int rows = w.rows();
    QString asked;
    QTimer returnKey;
    connect(&returnKey, &QTimer::timeout, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !asked.isEmpty())
            return;
        asked = box->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    returnKey.start(20);
    w.port.clear();
    if (question == u"Umschalten?")
        QTest::mouseClick(dataLines, Qt::LeftButton);
    else
        QTest::mouseClick(w.button("Btn_Leeren"), Qt::LeftButton);
    QVERIFY2(asked.endsWith(question), qPrintable(asked));
    QCOMPARE(w.rows(), rows);
    QVERIFY(!w.port.calls().contains((RecordingPort::Call{RecordingPort::Operation::Direction, 888, 0})));
    QCOMPARE(w.port.dataInput(), question == u"Umschalten?");
    QCOMPARE(dataLines->isChecked(), question == u"Umschalten?");
}

void TestInputWindow::recording_data()
{
    QTest::addColumn<bool>("onlyChanges");
    QTest::newRow("every reading") << false;
    QTest::newRow("Nur Änderungen") << true;
}

void TestInputWindow::recording()
{
    QFETCH(bool, onlyChanges);

    InputWindow w;
    w.chooseInterval(5);
    if (onlyChanges)
        QTest::mouseClick(w.input<QCheckBox>("CheckBox_NurAenderungen"), Qt::LeftButton);
    QCOMPARE(w.button("Btn_Anhalten")->isEnabled(), false);
    QCOMPARE(w.button("Btn_Speichern")->isEnabled(), false);
    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    QVERIFY(!w.button("Btn_Aufzeichnen")->isEnabled());
    for (const int status : {135, 143, 127}) {
        QVERIFY(w.readAgain(3)); // a few readings of each
        w.port.setStatus(std::uint8_t(status));
    }
    QVERIFY(w.readAgain(3));
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);

    QStringList bytes;
    qint64 previous = -1;
    for (int row = 0; row < w.rows(); ++row) {
        QCOMPARE(w.cell(row, 0), QString::number(row + 1));
        const qint64 elapsed = w.cell(row, 1).toLongLong();
        QVERIFY2(elapsed >= previous, qPrintable(w.cell(row, 1)));
        previous = elapsed;
        if (bytes.isEmpty() || bytes.back() != w.cell(row, 3))
            bytes << w.cell(row, 3);
    }
    QCOMPARE(bytes, (QStringList{"127", "135", "143", "127"}));
    if (onlyChanges)
        QCOMPARE(w.rows(), 4);
    else
        QVERIFY2(w.rows() >= 12, qPrintable(QString::number(w.rows())));
    // The pin columns of each byte: 135 all low, 143 pin 15 high.
    for (int row = 0; row < w.rows(); ++row) {
        QString pins;
        for (int column = 4; column < 9; ++column)
            pins += w.cell(row, column);
        const QString expected = w.cell(row, 3) == u"127" ? "11111" : w.cell(row, 3) == u"135" ? "00000" : "10000";
        QCOMPARE(pins, expected);
    }

    // "Leeren" asks first, since nothing is saved.
    w.boxes.setAnswer(QStringLiteral("Nein"));
    QTest::mouseClick(w.button("Btn_Leeren"), Qt::LeftButton);
    QVERIFY(w.rows() > 0);
    w.boxes.setAnswer(QStringLiteral("Ja"));
    QTest::mouseClick(w.button("Btn_Leeren"), Qt::LeftButton);
    QCOMPARE(w.rows(), 0);
    QCOMPARE(w.boxes.boxes().size(), 2);
    QStringList buttons = w.boxes.boxes()[0].buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Ja", "Nein"}));
}

void TestInputWindow::controlPinsSwitch_data()
{
    QTest::addColumn<int>("pin");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<int>("lefts");      // Left presses from the first pin chosen (1)
    QTest::addColumn<int>("written");    // from 12: Init high, the others as found
    QTest::addColumn<bool>("highAfter");
    // Found 12: Strobe and AutoFeed bits clear (pins high), Init set (high),
    // SelectIn set (pin low).
    QTest::newRow("pin 1 Strobe clicked low") << 1 << false << 0 << 13 << false;
    QTest::newRow("pin 14 AutoFeed clicked low") << 14 << false << 0 << 14 << false;
    QTest::newRow("pin 16 Init clicked low") << 16 << false << 0 << 8 << false;
    QTest::newRow("pin 17 SelectIn clicked high") << 17 << false << 0 << 4 << true;
    QTest::newRow("pin 1 Strobe by Space") << 1 << true << 0 << 13 << false;
    QTest::newRow("pin 14 AutoFeed by Left, Space") << 14 << true << 1 << 14 << false;
    QTest::newRow("pin 17 SelectIn by three Lefts, Space") << 17 << true << 3 << 4 << true;
    QTest::newRow("pin 1 again after four Lefts") << 1 << true << 4 << 13 << false;
}

// The user sets pin levels; the register gets the inverted bits, and a
// second switch brings the found value back.
void TestInputWindow::controlPinsSwitch()
{
    QFETCH(int, pin);
    QFETCH(bool, byKeyboard);
    QFETCH(int, lefts);
    QFETCH(int, written);
    QFETCH(bool, highAfter);

    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    auto *socket = w.input<forms::ConnectorView>("Stecker");
    QCOMPARE(socket->pinHigh(pin), !highAfter);
    w.port.clear();
    const auto toSwitch = [&] {
        if (byKeyboard) {
            socket->setFocus();
            for (int i = 0; i < lefts; ++i)
                QTest::keyClick(socket, Qt::Key_Left);
            QCOMPARE(socket->chosenPin(), pin);
            QTest::keyClick(socket, Qt::Key_Space);
        } else {
            QTest::mouseClick(socket, Qt::LeftButton, {}, socket->pinRect(pin).center());
        }
    };
    toSwitch();
    QCOMPARE(w.port.controlWrites(), QList<std::int32_t>{written});
    QCOMPARE(socket->pinHigh(pin), highAfter);
    QVERIFY(socket->pinToolTip(pin).section(u'\n', 0, 0).endsWith(highAfter ? QStringLiteral("hoch") : QStringLiteral("tief")));
    if (byKeyboard)
        QTest::keyClick(socket, Qt::Key_Space);
    else
        toSwitch();
    QCOMPARE(w.port.controlWrites(), (QList<std::int32_t>{written, 12}));
    QCOMPARE(socket->pinHigh(pin), !highAfter);
    QVERIFY(w.port.writes().isEmpty()); // the data register is the output window's
    // Clicks elsewhere switch nothing: a data, a status and a ground pin.
    for (const int other : {2, 10, 18})
        QTest::mouseClick(socket, Qt::LeftButton, {}, socket->pinRect(other).center());
    QCOMPARE(w.port.controlWrites().size(), 2);
}

// A control write the port refuses while recording stops the recording with one box.
void TestInputWindow::controlPinFaultStopsRecording()
{
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    auto *socket = w.input<forms::ConnectorView>("Stecker");
    w.port.setFailingWrites(true);
    QTest::mouseClick(socket, Qt::LeftButton, {}, socket->pinRect(16).center());
    QTRY_COMPARE(w.boxes.boxes().size(), 1);
    QVERIFY(w.boxes.boxes().front().text.contains(QStringLiteral("Schreiben fehlgeschlagen")));
    QVERIFY(w.button("Btn_Aufzeichnen")->isEnabled());
    QVERIFY(!w.button("Btn_Anhalten")->isEnabled());
    QVERIFY(socket->pinHigh(16)); // the pin shows what the port has
    w.port.setFailingWrites(false);
}

// The socket: pins 13 … 1 above 25 … 14, inside the window at its start size.
void TestInputWindow::socketShowsEveryLine()
{
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    auto *socket = w.input<forms::ConnectorView>("Stecker");
    for (int pin = 1; pin < 13; ++pin) {
        QVERIFY(socket->pinRect(pin).left() > socket->pinRect(pin + 1).left());
        QCOMPARE(socket->pinRect(pin).top(), socket->pinRect(13).top());
    }
    for (int pin = 14; pin < 25; ++pin) {
        QVERIFY(socket->pinRect(pin).left() > socket->pinRect(pin + 1).left());
        QVERIFY(socket->pinRect(pin).top() > socket->pinRect(1).bottom());
    }
    const QRect inside = socket->rect();
    for (int pin = 1; pin <= 25; ++pin)
        QVERIFY2(inside.contains(socket->pinRect(pin)), qPrintable(QString::number(pin)));
    QVERIFY(w.form2.rect().contains(QRect(socket->mapTo(&w.form2, QPoint(0, 0)), socket->size())));
    QCOMPARE(socket->pinToolTip(20), QStringLiteral("Pin 20: Masse (GND)"));
    QVERIFY(socket->pinToolTip(1).startsWith(QStringLiteral("Pin 1 STROBE: hoch\nSteuerregister 890 ($37A), Bit 0, vom Port invertiert\nAusgang")));
    QVERIFY(socket->pinToolTip(16).contains(QStringLiteral("Bit 2, nicht invertiert")));
    QVERIFY(socket->pinToolTip(5).startsWith(QStringLiteral("Pin 5 D3: tief\nDatenregister 888 ($378), Bit 3")));

    // The data pins show what the output window puts out, without reading it back.
    w.ui.Ed_Eingabe->assign(QStringLiteral("129"));
    QTRY_VERIFY(socket->pinHigh(2));
    QVERIFY(socket->pinHigh(9));
    for (int pin = 3; pin < 9; ++pin)
        QVERIFY(!socket->pinHigh(pin));
}

void TestInputWindow::dataLinesRead_data()
{
    QTest::addColumn<QString>("answer"); // to the question before turning back
    QTest::addColumn<bool>("turnedBack");
    QTest::newRow("turned back after Ja") << "Ja" << true;
    QTest::newRow("kept as inputs after Nein") << "Nein" << false;
}

// Turned to inputs, the socket's data pins and the output window's
// "Portstatus" show the byte on the lines; what the output window puts out
// reaches the register's latch; turning back asks first, naming that value.
void TestInputWindow::dataLinesRead()
{
    QFETCH(QString, answer);
    QFETCH(bool, turnedBack);

    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    w.chooseInterval(20);
    auto *box = w.input<QCheckBox>("CheckBox_Datenleitungen");
    auto *socket = w.input<forms::ConnectorView>("Stecker");
    QVERIFY(box->isEnabled());
    const QString tipBefore = w.ui.Label1->toolTip();
    const QPoint labelAt = w.ui.Label1->pos();
    w.port.setLines(0xA5);
    w.port.clear();
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(w.port.dataInput());
    QCOMPARE(w.port.calls().first(), (RecordingPort::Call{RecordingPort::Operation::Direction, 888, 1}));
    QTRY_VERIFY(socket->pinHigh(2)); // 0xA5: D0, D2, D5, D7
    QVERIFY(!socket->pinHigh(3));
    QVERIFY(socket->pinHigh(9));
    QVERIFY(socket->pinToolTip(2).contains(QStringLiteral("\nEingang")));
    QVERIFY(w.ui.Label1->toolTip().contains(QStringLiteral("Datenleitungen sind Eingänge")));
    QVERIFY(w.ui.Label1->toolTip().startsWith(tipBefore));

    // The output window goes on: its write reaches the latch, its status
    // shows what the lines carry; nothing of it moves.
    w.ui.Ed_Eingabe->assign(QStringLiteral("7"));
    QCOMPARE(w.port.writes().last(), 7);
    QCOMPARE(w.port.registerValue(), 7);
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("165"));
    QCOMPARE(w.ui.Label1->pos(), labelAt);

    w.boxes.setAnswer(answer);
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_COMPARE(w.boxes.boxes().size(), 1);
    QVERIFY(w.boxes.boxes().front().text.contains(QStringLiteral("sofort den Wert 7")));
    QCOMPARE(w.port.dataInput(), !turnedBack);
    QCOMPARE(box->isChecked(), !turnedBack);
    QCOMPARE(w.ui.Label1->toolTip().contains(QStringLiteral("Eingänge")), !turnedBack);
    if (turnedBack)
        QTRY_VERIFY(socket->pinHigh(2) && socket->pinHigh(3) && socket->pinHigh(4) && !socket->pinHigh(9));
}

// A port that cannot turn its lines around: the switch is off and says why.
void TestInputWindow::dataLinesCannotTurn()
{
    RecordingPort plain;
    plain.setCanReadData(false);
    const port::ScopedBackend installed(plain);
    MessageBoxWatcher boxes;
    forms::Shell shell;
    auto *box = child<QCheckBox>(shell.form2(), "CheckBox_Datenleitungen");
    QVERIFY(!box->isEnabled());
    QVERIFY(box->toolTip().contains(QStringLiteral("TRISTATE")));
}

// Without an interrupt line, the window counts ACK's rising edges in the
// samples and says so; with one, the port's interrupts. Every recorded row
// carries the count since the recording began.
void TestInputWindow::ackPulsesCounted()
{
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    auto *label = w.input<QLabel>("Label_ACK");
    QVERIFY(label->text().startsWith(QStringLiteral("ACK: 0 Impulse, ")));
    QVERIFY(label->text().endsWith(QStringLiteral("(abgetastet)")));
    QVERIFY(label->toolTip().contains(QStringLiteral("kürzer als die Abtastung")));
    QVERIFY(label->width() >= label->sizeHint().width());

    // "Rauf " through the value field on the loopback plug: 16 rising edges.
    w.port.setStatus(port::LoopbackPort::statusFor(0));
    w.port.onWrite = [&w](std::int32_t value) {
        w.port.setStatus(port::LoopbackPort::statusFor(std::uint8_t(value)));
    };
    w.chooseInterval(5);
    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    for (int value = 1; value < 256; ++value) {
        w.ui.Ed_Eingabe->assign(QString::number(value));
        QVERIFY(w.readAgain());
    }
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
    QTRY_VERIFY(label->text().startsWith(QStringLiteral("ACK: 16 Impulse, ")));
    w.port.onWrite = nullptr;
}

// The recording's ACK count is its own: a pause and a look at the output
// window (which restarts the window's count) leave the rows' count going on.
void TestInputWindow::ackCountHeldAcrossPauseAndSwitch()
{
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    w.port.setStatus(port::LoopbackPort::statusFor(0));
    w.port.onWrite = [&w](std::int32_t value) {
        w.port.setStatus(port::LoopbackPort::statusFor(std::uint8_t(value)));
    };
    w.chooseInterval(5);
    const auto countUpAndBack = [&w] {
        QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
        for (int value = 1; value < 256; ++value) {
            w.ui.Ed_Eingabe->assign(QString::number(value));
            QVERIFY(w.readAgain());
        }
        w.ui.Ed_Eingabe->assign(QStringLiteral("0"));
        QVERIFY(w.readAgain());
        QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
    };
    countUpAndBack();
    w.ui2.Ausgabe1->trigger();
    w.ui.Eingabe1->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    countUpAndBack();
    w.port.onWrite = nullptr;
    QAbstractItemModel *model = w.table()->model();
    int ackColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().contains(QStringLiteral("Impulse")))
            ackColumn = c;
    QVERIFY(ackColumn >= 0);
    QTRY_VERIFY(w.rows() > 0);
    QCOMPARE(w.cell(w.rows() - 1, ackColumn), QStringLiteral("32"));
}

void TestInputWindow::ackCountSaysImpulsOrImpulse_data()
{
    QTest::addColumn<int>("pulses");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "ACK: 0 Impulse, ";
    QTest::newRow("one") << 1 << "ACK: 1 Impuls, ";
    QTest::newRow("two") << 2 << "ACK: 2 Impulse, ";
}

void TestInputWindow::ackCountSaysImpulsOrImpulse()
{
    QFETCH(int, pulses);
    QFETCH(QString, text);
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    w.chooseInterval(5);
    auto *label = w.input<QLabel>("Label_ACK");
    const auto ack = [&w](bool high) {
        const std::uint8_t bit = std::uint8_t(1u << port::kStatusLines[3].bit);
        const std::uint8_t status = port::kStatusLines[3].inverted == high ? 0 : bit;
        const int before = w.statusReads();
        w.port.setStatus(status);
        QTRY_VERIFY(w.statusReads() >= before + 2); // seen in the samples
    };
    ack(false);
    for (int pulse = 0; pulse < pulses; ++pulse) {
        ack(true);
        ack(false);
    }
    QTRY_VERIFY2(label->text().startsWith(text), qPrintable(label->text()));
}

void TestInputWindow::followsTheLoopbackPlug()
{
    InputWindow w;
    w.port.setStatus(port::LoopbackPort::statusFor(0));
    w.port.onWrite = [&w](std::int32_t value) {
        w.port.setStatus(port::LoopbackPort::statusFor(std::uint8_t(value)));
    };
    QTest::mouseClick(w.input<QCheckBox>("CheckBox_NurAenderungen"), Qt::LeftButton);
    w.chooseInterval(5);
    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    // The first row, of 0, is taken before the first write, however late the
    // timer ticks on a loaded machine.
    QVERIFY(w.readAgain());
    w.ui2.Ausgabe1->trigger();
    for (const char *value : {"1", "2", "4", "8", "16", "31"}) {
        w.ui.Ed_Eingabe->setText(QLatin1String(value));
        QVERIFY(w.readAgain());
    }
    w.ui.Eingabe1->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(w.rows(), 7, 10'000);
    QStringList pins;
    for (int row = 0; row < w.rows(); ++row) {
        QString levels;
        for (int column = 4; column < 9; ++column)
            levels += w.cell(row, column);
        pins << levels;
    }
    // Data pins 2 to 6 on status pins 15, 13, 12, 10, 11.
    QCOMPARE(pins, (QStringList{"00000", "10000", "01000", "00100", "00010", "00001", "11111"}));
}

void TestInputWindow::outputWritesLogged()
{
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    const recording::WriteLog &log = w.input<forms::RecordingPanel>("RecordingPanel1")->writeLog();
    w.ui.Ed_Eingabe->setText(QStringLiteral("9")); // before the recording: not in its log
    QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton);
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log.at(0), (recording::WriteLog::Write{0, 9})); // the byte on the register at the start

    // "Rauf " at 5 ms steps in the output window while the recording runs.
    w.port.clear();
    w.ui2.Ausgabe1->trigger();
    chooseItem(w.ui.RadioGroup1, static_cast<int>(forms::Run::Up));
    QTest::keyClick(w.ui.ScrollBar1, 'A');
    QVERIFY(waitFor([&] { return w.port.writes().size() >= 30; }));
    w.button("Btn_Anhalten")->click();
    QList<std::int32_t> written = w.port.writes();

    const auto values = [&log](std::size_t from) {
        QList<std::int32_t> list;
        for (std::size_t i = from; i < log.size(); ++i)
            list << log.at(i).value;
        return list;
    };
    QCOMPARE(values(1), written);
    for (std::size_t i = 1; i < log.size(); ++i)
        QVERIFY2(log.at(i).elapsedUs > log.at(i - 1).elapsedUs, qPrintable(QString::number(i)));

    // Paused: the run goes on, the log keeps nothing of it.
    const std::size_t beforePause = log.size();
    const std::int64_t lastBeforePause = log.last().elapsedUs;
    QVERIFY(waitFor([&] { return w.port.writes().size() >= written.size() + 10; }));
    QCOMPARE(log.size(), beforePause);

    // Going on: the byte the register holds now, then the run's writes again.
    w.button("Btn_Aufzeichnen")->click();
    QCOMPARE(log.size(), beforePause + 1);
    QCOMPARE(std::int32_t(log.last().value), std::int32_t(w.port.registerValue()));
    QVERIFY(log.last().elapsedUs > lastBeforePause);
    w.port.clear();
    QVERIFY(waitFor([&] { return w.port.writes().size() >= 10; }));
    w.ui.Btn_abbrechen->click();
    w.button("Btn_Anhalten")->click();
    written = w.port.writes();
    QCOMPARE(values(beforePause + 1), written);
    QCOMPARE(log.last().value, 0); // the cancel's 0

    // Emptied while it runs: both begin again with the next reading, the
    // register's byte then at 0 µs.
    w.boxes.setAnswer(QStringLiteral("Ja"));
    w.button("Btn_Aufzeichnen")->click();
    w.button("Btn_Leeren")->click();
    QVERIFY(log.empty());
    QTRY_COMPARE(log.size(), std::size_t(1));
    QCOMPARE(log.at(0), (recording::WriteLog::Write{0, 0}));
    w.button("Btn_Anhalten")->click();
    w.button("Btn_Leeren")->click();
    QVERIFY(log.empty());
}

void TestInputWindow::tableCarriesTheLines_data()
{
    QTest::addColumn<bool>("readData");
    QTest::addColumn<QStringList>("titles"); // after the status pins
    QTest::addColumn<QStringList>("cells");  // of the last row, after the status pins
    const QStringList lines{"Pin 1 STROBE", "Pin 14 AUTOFEED", "Pin 16 INIT", "Pin 17 SELECT IN", "ACK-Impulse"};
    // Found 12; Strobe switched low: 13, pins 1 low, 14 high, 16 high, 17 low.
    QTest::newRow("data lines outputs: control pins and count")
        << false << lines << QStringList{"0", "1", "1", "0", "0"};
    QTest::newRow("data lines read: the byte on them first")
        << true << QStringList{"Datenbyte"} + lines << QStringList{"165", "0", "1", "1", "0", "0"};
}

// The table shows, behind the status pins, the data byte read in (only where
// the lines were inputs), the control pins as levels and the ACK count.
void TestInputWindow::tableCarriesTheLines()
{
    QFETCH(bool, readData);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, cells);

    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    w.port.setLines(0xA5);
    if (readData)
        QTest::mouseClick(w.input<QCheckBox>("CheckBox_Datenleitungen"), Qt::LeftButton);
    auto *socket = w.input<forms::ConnectorView>("Stecker");
    QTest::mouseClick(socket, Qt::LeftButton, {}, socket->pinRect(1).center());
    record(w, 3);
    QTRY_VERIFY(w.rows() >= 3);
    const QAbstractItemModel *model = w.table()->model();
    constexpr int kFirst = 9; // behind Nr., times, byte and the five status pins
    QCOMPARE(model->columnCount(), kFirst + int(titles.size()));
    // The table names the byte read from the status register as such.
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Statusbyte"));
    QStringList shownTitles;
    QStringList shownCells;
    for (int column = kFirst; column < model->columnCount(); ++column) {
        shownTitles << model->headerData(column, Qt::Horizontal).toString();
        shownCells << w.cell(w.rows() - 1, column);
    }
    QCOMPARE(shownTitles, titles);
    QCOMPARE(shownCells, cells);
    // Each new column is wide enough for its title.
    const QFontMetrics header = w.table()->horizontalHeader()->fontMetrics();
    for (int column = kFirst; column < model->columnCount(); ++column)
        QVERIFY2(w.table()->columnWidth(column) >= header.horizontalAdvance(shownTitles[column - kFirst]),
                 qPrintable(shownTitles[column - kFirst]));
}

void TestInputWindow::timeColumnFitsLongRecordings_data()
{
    QTest::addColumn<qlonglong>("ms");
    QTest::newRow("2 h 47 min") << 10'000'000ll;
    QTest::newRow("a day") << 86'400'000ll;
    QTest::newRow("a hundred days") << 8'640'000'000ll;
}

// "Zeit (ms)" shows the time of a long recording whole, not cut short.
void TestInputWindow::timeColumnFitsLongRecordings()
{
    QFETCH(qlonglong, ms);
    InputWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QCOMPARE(w.table()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Zeit (ms)"));
    const int margins = 2 * (w.table()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.table()) + 1);
    const int needed = w.table()->fontMetrics().horizontalAdvance(QString::number(ms)) + margins;
    QVERIFY2(w.table()->columnWidth(1) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(w.table()->columnWidth(1)).arg(needed)));
}

void TestInputWindow::save_data()
{
    QTest::addColumn<QString>("name");     // typed into the dialog
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("readData");    // the data lines turned to inputs before recording
    QTest::addColumn<QString>("file");     // the file that must hold the rows
    QTest::addColumn<bool>("refused");

    const QByteArray statusColumns = "\xEF\xBB\xBFNr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR;Pin 13 SELECT;"
                                     "Pin 12 PAPER END;Pin 10 ACK;Pin 11 BUSY";
    const QByteArray lineColumns = ";Pin 1 STROBE;Pin 14 AUTOFEED;Pin 16 INIT;Pin 17 SELECT IN;ACK-Impulse\r\n";
    const QByteArray header = statusColumns + lineColumns;
    const QByteArray withData = statusColumns + ";Datenbyte" + lineColumns;
    QTest::newRow("new .xlsx") << "neu.xlsx" << QByteArray() << false << "neu.xlsx" << false;
    QTest::newRow("no suffix: the filter's, .xlsx") << "ohne" << QByteArray() << false << "ohne.xlsx" << false;
    QTest::newRow("new .csv") << "neu.csv" << QByteArray() << false << "neu.csv" << false;
    QTest::newRow("new .vcd") << "neu.vcd" << QByteArray() << false << "neu.vcd" << false;
    QTest::newRow("new .VCD with the data lines read") << "NEU.VCD" << QByteArray() << true << "NEU.VCD" << false;
    QTest::newRow("new .csv with the data lines read") << "neu.csv" << QByteArray() << true << "neu.csv" << false;
    QTest::newRow(".csv with the same header: appended")
        << "alt.csv" << header + "1;0;08:00:00,000;127;1;1;1;1;1;1;1;1;0;0\r\n" << false << "alt.csv" << false;
    QTest::newRow(".csv with the same header and data byte: appended")
        << "alt.csv" << withData + "1;0;08:00:00,000;127;1;1;1;1;1;255;1;1;1;0;0\r\n" << true << "alt.csv"
        << false;
    QTest::newRow(".csv with another header: refused") << "fremd.csv" << QByteArray("A;B\r\n") << false
                                                       << "fremd.csv" << true;
    QTest::newRow(".csv of status pins only: refused")
        << "alt.csv" << statusColumns + "\r\n1;0;08:00:00,000;127;1;1;1;1;1\r\n" << false << "alt.csv" << true;
    QTest::newRow(".csv with a data byte, recording without: refused")
        << "alt.csv" << withData + "1;0;08:00:00,000;127;1;1;1;1;1;255;1;1;1;0;0\r\n" << false << "alt.csv"
        << true;
    QTest::newRow(".csv without a data byte, recording with: refused")
        << "alt.csv" << header + "1;0;08:00:00,000;127;1;1;1;1;1;1;1;1;0;0\r\n" << true << "alt.csv" << true;
}

void TestInputWindow::save()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, existing);
    QFETCH(bool, readData);
    QFETCH(QString, file);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    if (!existing.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(existing);
    }
    InputWindow w;
    if (readData)
        QTest::mouseClick(w.input<QCheckBox>("CheckBox_Datenleitungen"), Qt::LeftButton);
    record(w, 3);
    FileDialogDriver dialogs;
    dialogs.setName(dir.filePath(name));
    QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
    QCOMPARE(dialogs.dialogsSeen(), 1);

    const QByteArray bytes = readAll(path);
    if (refused) {
        QCOMPARE(bytes, existing);
        QCOMPARE(w.boxes.boxes().size(), 1);
        QCOMPARE(w.boxes.boxes()[0].icon, QMessageBox::Critical);
        QVERIFY2(w.boxes.boxes()[0].text.contains(QStringLiteral("andere Spalten")),
                 qPrintable(w.boxes.boxes()[0].text));
        QVERIFY(w.boxes.boxes()[0].text.contains(QStringLiteral("Die Aufzeichnung bleibt im Fenster.")));
        return;
    }
    QVERIFY(w.boxes.boxes().isEmpty());
    if (file.endsWith(QStringLiteral(".xlsx"))) {
        QVERIFY(bytes.startsWith("PK"));
    } else if (file.endsWith(QStringLiteral(".vcd"), Qt::CaseInsensitive)) {
        QVERIFY2(bytes.startsWith("$date\n"), bytes.left(40).constData());
        QVERIFY(bytes.contains("$var wire 1 ") && bytes.contains(" pin2_D0 $end"));
        QCOMPARE(bytes.contains(" pin2_D0_in $end"), readData);
        QVERIFY(bytes.contains("$enddefinitions $end\n#0\n$dumpvars\n"));
    } else {
        QVERIFY(bytes.startsWith(existing.isEmpty() ? QByteArray("\xEF\xBB\xBF") : existing));
        const int lines = int(bytes.count("\r\n"));
        QCOMPARE(lines, (existing.isEmpty() ? 1 : int(existing.count("\r\n"))) + w.rows());
        // Every row has the header's fields.
        const QList<QByteArray> rows = bytes.split('\n');
        const qsizetype fields = rows.front().count(';');
        for (qsizetype i = 1; i + 1 < rows.size(); ++i)
            QCOMPARE(rows[i].count(';'), fields);
        QCOMPARE(rows.front().contains("Datenbyte"), readData);
    }
    // Saved: closing now asks nothing.
    w.form2.close();
    QVERIFY(w.boxes.boxes().isEmpty());
    QVERIFY(w.form1.isHidden());
}

void TestInputWindow::savedTwiceToOneCsv()
{
    // Record, save to a.csv, record on, save to a.csv: each row once, numbered
    // on; emptied, the next recording's rows go there all, numbered from 1.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    InputWindow w;
    const auto saveToIt = [&w, &path] {
        FileDialogDriver dialogs; // one for each dialog
        dialogs.setName(path);
        QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
        return dialogs.dialogsSeen() == 1;
    };
    const auto numbers = [&path] {
        QStringList found;
        for (const QByteArray &line : readAll(path).split('\n').mid(1))
            if (!line.isEmpty())
                found << QString::fromLatin1(line.left(line.indexOf(';')));
        return found.join(u' ');
    };
    const auto upTo = [](int last) {
        QStringList found;
        for (int n = 1; n <= last; ++n)
            found << QString::number(n);
        return found.join(u' ');
    };
    record(w, 3);
    QVERIFY(saveToIt());
    const int first = w.rows();
    QCOMPARE(numbers(), upTo(first));
    record(w, first + 3);
    QVERIFY(saveToIt());
    const int second = w.rows();
    QCOMPARE(numbers(), upTo(second));
    QCOMPARE(w.cell(second - 1, 1), QString::fromLatin1(readAll(path).split('\n').at(second).split(';').at(1)));

    QTest::mouseClick(w.button("Btn_Leeren"), Qt::LeftButton);
    record(w, 2);
    QVERIFY(saveToIt());
    QCOMPARE(numbers(), upTo(second) + u' ' + upTo(w.rows()));
    QVERIFY(w.boxes.boxes().isEmpty());
}

void TestInputWindow::tooLongForXlsx_data()
{
    QTest::addColumn<qulonglong>("rows"); // of the recording
    QTest::addColumn<QString>("name");    // typed into the dialog
    QTest::addColumn<QString>("answer");  // to the box, where one comes
    QTest::addColumn<QString>("chosen");  // the file saved to, or none

    constexpr qulonglong kMost = recording::kXlsxMaxSamples;
    QTest::newRow("as many as a sheet holds: .xlsx") << kMost << "a.xlsx" << "" << "a.xlsx";
    QTest::newRow("one more, .xlsx typed: taken as .csv") << kMost + 1 << "a.xlsx" << "Ja" << "a.csv";
    QTest::newRow("one more, .xlsx typed, declined: back to the dialog") << kMost + 1 << "a.xlsx" << "Nein" << "";
    QTest::newRow("one more, no suffix: .csv") << kMost + 1 << "ohne" << "" << "ohne.csv";
    QTest::newRow("one more, .csv typed") << kMost + 1 << "b.csv" << "" << "b.csv";
}

void TestInputWindow::tooLongForXlsx()
{
    QFETCH(qulonglong, rows);
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(QString, chosen);

    QTemporaryDir dir;
    InputWindow w;
    w.boxes.setAnswer(answer);
    FileDialogDriver dialogs;
    dialogs.setName(dir.filePath(name));
    // Declined, the dialog stays open for another name: here it is cancelled.
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [&w] {
        if (!w.boxes.boxes().isEmpty() && !w.boxes.isBoxOpen())
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
    });
    cancel.start(20);
    const QString path = forms::SaveDialog::ask(&w.form2, std::size_t(rows));
    QCOMPARE(path, chosen.isEmpty() ? QString() : dir.filePath(chosen));
    QCOMPARE(w.boxes.boxes().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty())
        QVERIFY2(w.boxes.boxes()[0].text.contains(
                     QStringLiteral("hat %1 Zeilen, eine .xlsx-Tabelle fasst höchstens 1048575. Als "
                                    ".csv-Datei „a.csv“ speichern?")
                         .arg(rows)),
                 qPrintable(w.boxes.boxes()[0].text));
}

void TestInputWindow::failedSaveKeepsRecording()
{
    QTemporaryDir dir;
    InputWindow w;
    record(w, 2);
    const int rows = w.rows();
    // A name in a folder that is not there: one error box, nothing written.
    FileDialogDriver dialogs;
    dialogs.setName(dir.filePath(QStringLiteral("fehlt/messung.csv")));
    QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
    QCOMPARE(dialogs.dialogsSeen(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("fehlt"))));
    QCOMPARE(w.boxes.boxes().size(), 1);
    QCOMPARE(w.boxes.boxes()[0].icon, QMessageBox::Critical);
    QVERIFY2(w.boxes.boxes()[0].text.contains(QStringLiteral("der Ordner ist nicht vorhanden")),
             qPrintable(w.boxes.boxes()[0].text));
    QCOMPARE(w.rows(), rows);
    QVERIFY(w.button("Btn_Speichern")->isEnabled());

    // Still unsaved: closing asks.
    w.boxes.clear();
    w.boxes.setAnswer(QStringLiteral("Abbrechen"));
    w.form2.close();
    QCOMPARE(w.boxes.boxes().size(), 1);
    QVERIFY(w.form2.isVisible());
}

void TestInputWindow::closingQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("byOutputWindow"); // closed there, with the input window hidden
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("saved");

    for (const bool output : {false, true}) {
        const char *where = output ? "output window" : "input window";
        QTest::addRow("%s: Abbrechen keeps the tool open", where) << "Abbrechen" << output << false << false;
        QTest::addRow("%s: Nein ends without saving", where) << "Nein" << output << true << false;
        QTest::addRow("%s: Ja saves, then ends", where) << "Ja" << output << true << true;
    }
}

void TestInputWindow::closingQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, byOutputWindow);
    QFETCH(bool, ends);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.csv"));
    InputWindow w;
    application().setMainWindow(&w.form1);
    record(w, 2);
    if (byOutputWindow)
        w.ui2.Ausgabe1->trigger();
    w.port.clear();
    FileDialogDriver dialogs;
    dialogs.setName(path);
    w.boxes.setAnswer(answer);
    (byOutputWindow ? static_cast<QWidget &>(w.form1) : w.form2).close();

    QCOMPARE(w.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = w.boxes.boxes()[0];
    QCOMPARE(box.caption, QStringLiteral("Velkan Einlesen"));
    QStringList buttons = box.buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Abbrechen", "Ja", "Nein"}));
    QCOMPARE(box.icon, QMessageBox::Question);
    // Ending clears the port; staying open leaves it alone.
    QCOMPARE(w.port.writes(), ends ? QList<std::int32_t>{0} : QList<std::int32_t>{});
    QCOMPARE(w.form1.isHidden() && w.form2.isHidden(), ends);
    QCOMPARE(QFileInfo::exists(path), saved);
    QCOMPARE(dialogs.dialogsSeen(), saved ? 1 : 0);
    application().setMainWindow(nullptr);
}

void TestInputWindow::signalSavesRecording()
{
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("nach-signal")).toLocal8Bit());
    const QDir folder(m_dir.filePath(QStringLiteral("nach-signal/velkan")));
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("zustand")).toLocal8Bit());
    const QDir journals(m_dir.filePath(QStringLiteral("zustand/velkan")));
    {
        InputWindow w;
        application().setMainWindow(&w.form1);
        const toolkit::Termination termination(application());
        record(w, 3);
        // The recording is in its journal as it runs.
        QCOMPARE(journals.entryList({QStringLiteral("*.journal")}, QDir::Files).size(), 1);
        std::raise(SIGTERM);
        QTRY_VERIFY(w.form1.isHidden() || !w.form1.isVisible());
        QTRY_COMPARE(w.port.writes().size(), 1); // 0 on the port, no question asked
        QVERIFY(w.boxes.boxes().isEmpty());
        QCOMPARE(folder.entryList(QDir::Files).size(), 0); // saved as the window goes away
        application().setMainWindow(nullptr);
    }
    const QStringList files = folder.entryList({QStringLiteral("aufzeichnung-*.csv")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(readAll(folder.filePath(files[0])).count("\r\n") >= 4);
    // Saved that way, it is not offered again.
    QCOMPARE(journals.entryList(QDir::Files), QStringList());
    qputenv("XDG_STATE_HOME", stateBefore);
}

void TestInputWindow::journalUnusable()
{
    // A file where the journal's folder should be: one box, the recording goes on.
    const QString file = m_dir.filePath(QStringLiteral("kein-ordner"));
    QFile blocker(file);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", file.toLocal8Bit());
    {
        InputWindow w;
        record(w, 3);
        QTRY_COMPARE(w.boxes.boxes().size(), 1);
        QCOMPARE(w.boxes.boxes()[0].icon, QMessageBox::Warning);
        QVERIFY2(w.boxes.boxes()[0].text.contains(QStringLiteral("kein Verzeichnis (ENOTDIR)")),
                 qPrintable(w.boxes.boxes()[0].text));
        QVERIFY(w.boxes.boxes()[0].text.contains(QStringLiteral("im Speicher weiter")));
        const int rows = w.rows();
        QTest::mouseClick(w.button("Btn_Aufzeichnen"), Qt::LeftButton); // continued: no second box
        QTRY_VERIFY_WITH_TIMEOUT(w.rows() >= rows + 3, 10'000);
        QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(w.boxes.boxes().size(), 1);
    }
    qputenv("XDG_STATE_HOME", stateBefore);
}

VELKAN_TEST_MAIN(TestInputWindow)
#include "tst_input_window.moc"
