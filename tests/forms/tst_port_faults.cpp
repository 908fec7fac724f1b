// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A port that fails: every fault is shown once through the default exception
// handler, the window goes on, and a run that meets one stops as if cancelled.
#include "test_main.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QRadioButton>

namespace {

// The exact texts that a failing write and a failing read show in the error box; the tests compare
// box texts against these two strings.
const QString kWriteFault = QStringLiteral("/dev/parport0: Schreiben fehlgeschlagen: Ein-/Ausgabefehler (EIO)");
const QString kReadFault = QStringLiteral("/dev/parport0: Lesen fehlgeschlagen: Ein-/Ausgabefehler (EIO)");

// Starts a run by choosing its item in RadioGroup1; the indices follow the row names in
// runStopsAtItsFirstFault_data, from 0 for Rauf to 4 for Zufall.
void chooseRun(Windows &w, int item) { chooseItem(w.ui.RadioGroup1, item); }

} // namespace

class TestPortFaults : public QObject {
    Q_OBJECT

private slots:
    void faultWhileSettingAValue_data();
    void faultWhileSettingAValue();
    void runStopsAtItsFirstFault_data();
    void runStopsAtItsFirstFault();
    void faultAtTheStartOfARun();
    void cancelWithAFailingPort();
    void faultAtCreationAndClose();
    void faultAtCreationSkipsNoLaterStep_data();
    void faultAtCreationSkipsNoLaterStep();
};

void TestPortFaults::faultWhileSettingAValue_data()
{
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("typing, write fails") << false << "type" << kWriteFault;
    QTest::newRow("typing, read-back fails") << true << "type" << kReadFault;
    QTest::newRow("Alles an, write fails") << false << "Alles an" << kWriteFault;
    QTest::newRow("single bit, write fails") << false << "bit" << kWriteFault;
}

void TestPortFaults::faultWhileSettingAValue()
{
    QFETCH(bool, reads);
    QFETCH(QString, action);
    QFETCH(QString, message);
    Windows w;
    QVERIFY(w.ready());
    // Typing 5 while the port still works sets the register and the status to 5, which the status
    // check below relies on.
    QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("5"));
    // Only one direction fails per row, chosen by the reads column.
    reads ? w.port.setFailingReads(true) : w.port.setFailingWrites(true);

    if (action == u"type") {
        QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("3"));
    } else if (action == u"Alles an") {
        QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
    } else {
        chooseItem(w.ui.RadioGroup2, 2);
    }
    // Each fault is shown once, as a single critical box.
    QCOMPARE(w.boxes.boxes().size(), 1);
    QCOMPARE(w.boxes.boxes().front().text, message);
    QCOMPARE(w.boxes.boxes().front().icon, QMessageBox::Critical);
    // The status still shows what was last read: no failure shown as success.
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("5"));

    // The port comes back: the window goes on as before.
    w.port.setFailingReads(false);
    w.port.setFailingWrites(false);
    // With both failures cleared, Alles aus writes 0 and the status reads back 0, so the window
    // has recovered from the fault.
    QTest::mouseClick(w.ui.Btn_Alles_aus, Qt::LeftButton);
    QCOMPARE(w.port.writes().last(), 0);
    QCOMPARE(w.ui.Label1->text(), QStringLiteral("0"));
}

void TestPortFaults::runStopsAtItsFirstFault_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<bool>("reads");
    QTest::newRow("Rauf, write fails") << 0 << false;
    QTest::newRow("Rauf/Runter, read fails") << 1 << true;
    QTest::newRow("Endlos Rauf, write fails") << 2 << false;
    QTest::newRow("Endlos Rauf/Runter, write fails") << 3 << false;
    QTest::newRow("Zufall, write fails") << 4 << false;
}

void TestPortFaults::runStopsAtItsFirstFault()
{
    QFETCH(int, run);
    QFETCH(bool, reads);
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, run);
    QTest::keyClick(w.ui.ScrollBar1, Qt::Key_End);
    QTest::keyClick(w.ui.ScrollBar1, 'A');
    // The hook runs on each write; once 10 writes are recorded it turns failures on, so the run
    // meets its fault partway through instead of at its start.
    w.port.onWrite = [&](std::int32_t) {
        if (w.port.writes().size() == 10)
            reads ? w.port.setFailingReads(true) : w.port.setFailingWrites(true);
    };
    // Waits until the one box has appeared and has also been closed again.
    QVERIFY(waitFor([&] { return w.boxes.boxes().size() == 1 && !w.boxes.isBoxOpen(); }));
    // Leaves time for a second box to appear, which the next check would catch.
    QTest::qWait(200);

    QCOMPARE(w.boxes.boxes().size(), 1);
    QCOMPARE(w.boxes.boxes().front().text, reads ? kReadFault : kWriteFault);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
    // Nothing tried the port after the run stopped.
    const int tries = w.port.failedCalls();
    QTest::qWait(100);
    QCOMPARE(w.port.failedCalls(), tries);
}

void TestPortFaults::faultAtTheStartOfARun()
{
    Windows w;
    QVERIFY(w.ready());
    // Writes fail before the run is chosen, so the run's first write already meets the fault.
    w.port.setFailingWrites(true);
    chooseRun(w, 2);
    QVERIFY(waitFor([&] { return !w.boxes.boxes().empty(); }));
    QTest::qWait(200); // no second box follows
    QCOMPARE(w.boxes.boxes().size(), 1);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
}

void TestPortFaults::cancelWithAFailingPort()
{
    Windows w;
    QVERIFY(w.ready());
    chooseRun(w, 2);
    QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
    // The fault is set only after Stop, so the single box comes from what the cancel does with the
    // port.
    w.port.setFailingWrites(true);
    QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
    QCOMPARE(w.boxes.boxes().size(), 1);
    QVERIFY2(idleProblems(w).isEmpty(), qPrintable(idleProblems(w).join(u", ")));
}

void TestPortFaults::faultAtCreationAndClose()
{
    RecordingPort failing;
    failing.setFailingWrites(true);
    // The failing port is installed as the backend before the Shell exists, so creating the
    // windows already meets failing writes.
    const port::ScopedBackend installed(failing);
    MessageBoxWatcher boxes;
    {
        forms::Shell windows;
        TForm1 &form1 = windows.form1();
        // Creation shows exactly one box before the form is shown.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().front().text, kWriteFault);
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));
        QVERIFY(form1.close());
    }
    // Closing the form and destroying the Shell at the end of the scope meets the failing port
    // again, which adds the second box.
    QCOMPARE(boxes.boxes().size(), 2);
}

void TestPortFaults::faultAtCreationSkipsNoLaterStep_data()
{
    QTest::addColumn<bool>("writesFail");
    QTest::addColumn<bool>("readsFail");
    QTest::addColumn<QString>("shown"); // the one box
    QTest::addColumn<QString>("status"); // Label1 afterwards
    // The register holds 5 from before the start.
    QTest::newRow("writes fail: the status still shows the byte read") << true << false << kWriteFault << "5";
    // When only reads fail, the creation's write of 0 goes out, so the status ends as 0.
    QTest::newRow("reads fail: the 0 is out, the status keeps its caption") << false << true << kReadFault << "0";
    // The write fault comes first, so it is the one box shown.
    QTest::newRow("both fail: only the first fault is shown") << true << true << kWriteFault << "0";
}

void TestPortFaults::faultAtCreationSkipsNoLaterStep()
{
    QFETCH(bool, writesFail);
    QFETCH(bool, readsFail);
    QFETCH(QString, shown);
    QFETCH(QString, status);
    RecordingPort failing;
    failing.out(port::kDataRegister, 5);
    // Clearing drops the setup write of 5 from the record, so the counts below only see what
    // creation did.
    failing.clear();
    failing.setFailingWrites(writesFail);
    failing.setFailingReads(readsFail);
    const port::ScopedBackend installed(failing);
    MessageBoxWatcher boxes;
    forms::Shell windows;
    const OutputControls ui(windows.form1());
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().front().text, shown);
    // Creation still selects Ausgabe1 and not Eingabe1 despite the fault.
    QVERIFY(ui.Ausgabe1->isChecked());
    QVERIFY(!ui.Eingabe1->isChecked());
    QCOMPARE(ui.Label1->text(), status);
    // Reads: the output window's status, and the control register the input
    // window keeps for the end.
    QCOMPARE(failing.failedCalls(), int(writesFail) + 2 * int(readsFail));
    // Writes work again before the Shell is destroyed, ahead of the port it uses.
    failing.setFailingWrites(false);
}

VELKAN_TEST_MAIN(TestPortFaults)
#include "tst_port_faults.moc"
