// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// "Schnellerfassung…" driven as a user drives it, on the generator port and
// the real clock: settings, the state shown, the result's edges on pin 10
// (1 kHz), the trigger where it was asked for, "Abbrechen" while waiting, a
// timeout told in the dialog, an output write during the capture landing in
// it and on the port, the result's window with its lanes and its save
// (read back by sigrok-cli), and the capture's journal until it is saved or
// given up, opened again from the journal.
#include "capture/capture_journal.h"
#include "forms/capture/capture_dialog.h"
#include "forms/capture/capture_window.h"
#include "message_box_watcher.h"
#include "port/generator_port.h"
#include "port/port.h"
#include "port/simulated_port.h"
#include "recording/journal/journal.h"
#include "test_main.h"
#include "widgets.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <vector>

namespace {

// Drives the quick-capture dialog through its widgets, with a generator port or a still simulated
// port installed as the backend, and checks what it shows, captures and leaves on disk. Session
// builds port, backend, parent and dialog in that order, and Controls finds the dialog's widgets
// by object name. runToWindow clicks start and waits for the result window; giveUp closes it,
// answering Nein. Helpers read a result's rows, pick pin 10's rising edges, poll a journal's row
// count and run sigrok-cli on a saved file. kAckBit is pin 10's bit in the status register.
constexpr std::uint8_t kAckBit = 0x40; // pin 10

struct Controls {
    // dialog is declared first, so it is bound before the in-class initializers below look up its
    // children.
    explicit Controls(const QObject &dialog) : dialog(dialog) {}
    const QObject &dialog;
    QComboBox *lines = child<QComboBox>(dialog, "ComboBox_Leitungen");
    QComboBox *trigger = child<QComboBox>(dialog, "ComboBox_Ausloeser");
    QComboBox *pin = child<QComboBox>(dialog, "ComboBox_Pin");
    QLineEdit *pattern = child<QLineEdit>(dialog, "Ed_Muster");
    QSpinBox *length = child<QSpinBox>(dialog, "SpinBox_Dauer");
    QComboBox *unit = child<QComboBox>(dialog, "ComboBox_Einheit");
    QSpinBox *pretrigger = child<QSpinBox>(dialog, "SpinBox_Vorlauf");
    QSpinBox *timeout = child<QSpinBox>(dialog, "SpinBox_Zeitlimit");
    QLabel *state = child<QLabel>(dialog, "Label_Zustand");
    QProgressBar *progress = child<QProgressBar>(dialog, "ProgressBar_Fortschritt");
    QPushButton *start = child<QPushButton>(dialog, "Btn_Starten");
    QPushButton *cancel = child<QPushButton>(dialog, "Btn_Abbrechen");
    QPushButton *save = child<QPushButton>(dialog, "Btn_Speichern");
};

// The dialog on `Port`, installed behind PortOut/PortIn, shown over a parent
// standing for the input window.
template <class Port>
struct Session {
    // References to the session's members, so a test can unpack them in one structured binding.
    struct Parts {
        Port &port;
        forms::CaptureDialog &dialog;
        Controls &ui;
        QWidget &parent;
    };
    Session() { dialog.show(); }
    Parts parts() { return {port, dialog, ui, parent}; }

    // Declaration order is construction order: the port exists before ScopedBackend takes it, and
    // ScopedBackend is destroyed before the port. The dialog is destroyed before its parent, so
    // the parent doesn't delete it a second time.
    Port port;
    port::ScopedBackend installed{port};
    QWidget parent;
    forms::CaptureDialog dialog{QStringLiteral("Test"), &parent};
    Controls ui{dialog};
};

// Sets the length as typed: a number and its unit.
void setLength(Controls &ui, int value, const QString &unit)
{
    ui.unit->setCurrentText(unit);
    ui.length->setValue(value);
}

std::vector<recording::Sample> rowsOf(const recording::SampleSource &source)
{
    // Sized to the whole source and filled from row 0.
    std::vector<recording::Sample> rows(source.size());
    (void)source.read(0, rows);
    return rows;
}

// The times of pin 10's rising edges.
std::vector<std::int64_t> ackRises(const recording::SampleSource &source)
{
    std::vector<std::int64_t> rises;
    const auto rows = rowsOf(source);
    // Starts at row 1: a rise needs the row before with the bit clear, so the first row never
    // counts as one.
    for (std::size_t i = 1; i < rows.size(); ++i)
        if ((rows[i].status & kAckBit) && !(rows[i - 1].status & kAckBit))
            rises.push_back(rows[i].elapsedUs);
    return rises;
}

// The rows of a capture's journal as read back; 0 while it cannot be read.
std::size_t journalRows(const QString &path)
{
    // Returning 0 on JournalError lets QTRY_COMPARE poll while the journal isn't readable yet.
    try {
        return capture::readCaptureJournal(path)->size();
    } catch (const recording::JournalError &) {
        return 0;
    }
}

QString sigrokShow(const QStringList &input)
{
    QProcess process;
    process.start(QStringLiteral("sigrok-cli"), input + QStringList{QStringLiteral("--show")});
    // Waits up to 60 s; on failure the returned text carries sigrok-cli's error output, which
    // fails the contains checks and is printed with them.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("sigrok-cli failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestCaptureDialog : public QObject {
    Q_OBJECT

private:
    // Starts the capture and waits for its window; nullptr where none came.
    static forms::CaptureWindow *runToWindow(forms::CaptureDialog &dialog, Controls &ui)
    {
        // Up to 20 s for the result window; on nullptr the caller prints the dialog's state text.
        QTest::mouseClick(ui.start, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dialog.resultWindow() != nullptr; }, 20'000))
            return nullptr;
        return dialog.resultWindow();
    }

    // Gives the capture up, as "Nein" in the close's question does, so that
    // its journal does not stay in the test run's state folder.
    static void giveUp(forms::CaptureWindow *window)
    {
        MessageBoxWatcher boxes;
        boxes.setAnswer(QStringLiteral("Nein"));
        // Taken before close, while the window is still there.
        const QString journal = window->journalPath();
        QVERIFY(window->close());
        // An empty path means no journal was made; otherwise the file must be gone once the
        // capture is given up.
        QVERIFY(journal.isEmpty() || !QFile::exists(journal));
    }

private slots:
    void immediateCaptureOfPin10()
    {
        Session<port::GeneratorPort> session;
        auto [generator, dialog, ui, parent] = session.parts();
        // ACK is a status line, so status lines alone show the generator's 1 kHz on pin 10.
        ui.lines->setCurrentText(QStringLiteral("Nur Statusleitungen"));
        setLength(ui, 50, QStringLiteral("ms"));
        forms::CaptureWindow *window = runToWindow(dialog, ui);
        QVERIFY2(window, qPrintable(ui.state->text()));

        const capture::CaptureResult &result = window->result();
        // 50 ms gives 50 000 µs.
        QCOMPARE(result.summary().durationUs, 50'000);
        QVERIFY2(ui.state->text().startsWith(QStringLiteral("50 ms erfasst, ")), qPrintable(ui.state->text()));
        QVERIFY(ui.state->text().contains(QStringLiteral(" Abtastungen/s, ")));
        QCOMPARE(ui.progress->value(), 100);
        QVERIFY(ui.save->isEnabled());
        QVERIFY(window->isVisible());
        QVERIFY(window->diagram().laneNames().join(u' ').contains(QStringLiteral("ACK")));

        // 1 kHz: a rise every 1000 µs, each seen by the first reading after
        // it, and a reading comes within the gap bound unless a gap is marked.
        const std::int64_t boundUs = std::max<std::int64_t>(
            capture::kShortestGapNs, capture::kGapIntervals * result.summary().medianIntervalNs) / 1000;
        // boundUs is in µs: the larger of kShortestGapNs and kGapIntervals median intervals,
        // divided by 1000.
        const auto rises = ackRises(result);
        QVERIFY(!rises.empty());
        // Rises 1000 µs apart within 50 000 µs number at most 51, when the first and last land on
        // the window's ends.
        QVERIFY2(rises.size() <= 51, qPrintable(QString::number(rises.size())));
        // Every due time from the first rise on, 1000 µs apart, stopping 2·boundUs short of the
        // end. Example: with boundUs 100, a rise due at 5000 µs must lie in 4800…5200 µs, or a gap
        // must be marked there.
        for (std::int64_t due = rises.front(); due < result.summary().durationUs - 2 * boundUs; due += 1000) {
            // rises are in time order, so lower_bound finds the first rise not before the window's
            // start.
            const auto seen = std::lower_bound(rises.begin(), rises.end(), due - 2 * boundUs);
            const bool found = seen != rises.end() && *seen <= due + 2 * boundUs;
            QVERIFY2(found || !result.gaps().between(due - 2 * boundUs, due + 2 * boundUs).empty(),
                     qPrintable(QStringLiteral("no rise near %1 µs and no gap").arg(due)));
        }
        QVERIFY(!dialog.running());
        giveUp(window);
    }

    void edgeTrigger_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("risingLevel");
        QTest::newRow("pin 10 rising") << QStringLiteral("Steigende Flanke") << true;
        QTest::newRow("pin 10 falling") << QStringLiteral("Fallende Flanke") << false;
    }

    void edgeTrigger()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, risingLevel);
        Session<port::GeneratorPort> session;
        auto [generator, dialog, ui, parent] = session.parts();
        ui.trigger->setCurrentText(trigger);
        // Choosing an edge trigger enables the pin choice, which starts on pin 10.
        QVERIFY(ui.pin->isEnabled());
        QCOMPARE(ui.pin->currentText(), QStringLiteral("Pin 10 ACK"));
        // A Vorlauf of 10 on 20 ms puts the trigger at 2000 µs, the value checked below within 1
        // µs.
        ui.pretrigger->setValue(10);
        setLength(ui, 20, QStringLiteral("ms"));
        forms::CaptureWindow *window = runToWindow(dialog, ui);
        QVERIFY2(window, qPrintable(ui.state->text()));
        const capture::CaptureResult &result = window->result();
        const std::int64_t at = result.summary().triggerUs;
        QVERIFY2(std::abs(at - 2000) <= 1, qPrintable(QString::number(at)));
        const auto rows = rowsOf(result);
        const recording::Sample *before = nullptr;
        const recording::Sample *after = nullptr;
        // before ends as the last row ahead of the trigger, after as the first row at or past it;
        // their ACK levels must differ in the asked direction.
        for (const recording::Sample &row : rows) {
            if (row.elapsedUs < at)
                before = &row;
            else if (!after)
                after = &row;
        }
        QVERIFY(before && after);
        QCOMPARE(bool(before->status & kAckBit), !risingLevel);
        QCOMPARE(bool(after->status & kAckBit), risingLevel);
        QVERIFY(after->elapsedUs - at <= 1);
        giveUp(window);
    }

    void endsWithoutResult_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("told");
        QTest::newRow("Abbrechen while waiting") << true << QStringLiteral("Abgebrochen, bevor der Auslöser kam.");
        QTest::newRow("no trigger within 1 s") << false << QStringLiteral("Der Auslöser kam nicht innerhalb von 1 s.");
    }

    void endsWithoutResult()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, told);
        Session<port::SimulatedPort> session; // its lines never move: no edge comes
        auto [still, dialog, ui, parent] = session.parts();
        ui.lines->setCurrentText(QStringLiteral("Nur Statusleitungen"));
        ui.trigger->setCurrentText(QStringLiteral("Beide Flanken"));
        // With a 1 s timeout the time-out message comes well within the 10 s waited for below.
        ui.timeout->setValue(1);
        QTest::mouseClick(ui.start, Qt::LeftButton);
        QTRY_COMPARE(ui.state->text(), QStringLiteral("Warte auf den Auslöser …"));
        // While waiting, start and the trigger choice are locked and only cancel is offered.
        QVERIFY(ui.cancel->isEnabled());
        QVERIFY(!ui.start->isEnabled());
        QVERIFY(!ui.trigger->isEnabled());
        if (cancel)
            QTest::mouseClick(ui.cancel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ui.state->text(), told, 10'000);
        QVERIFY(!dialog.running());
        QVERIFY(!dialog.resultWindow());
        QVERIFY(ui.start->isEnabled());
        QVERIFY(!ui.save->isEnabled());
        // The port is the windows' again.
        QCOMPARE(&port::installedBackend(), static_cast<port::Backend *>(&still));
    }

    void badSettingsAreTold_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("told");
        // 61 s is one past the longest length the dialog takes.
        QTest::newRow("longer than 60 s") << QStringLiteral("Nur Statusleitungen") << QStringLiteral("Sofort")
                                          << QString() << 61 << QStringLiteral("Die Dauer ist höchstens 60 s.");
        // pin2 is a data pin, which can't trigger while only status lines are captured.
        QTest::newRow("a data pin without the data lines")
            << QStringLiteral("Nur Statusleitungen") << QStringLiteral("Muster") << QStringLiteral("pin2=1") << 1
            << QStringLiteral("Ein Datenpin als Auslöser braucht die Datenleitungen.");
        QTest::newRow("a pattern that is none") << QStringLiteral("Nur Statusleitungen") << QStringLiteral("Muster")
                                                << QStringLiteral("pin14=1") << 1 << QString();
    }

    void badSettingsAreTold()
    {
        QFETCH(QString, lines);
        QFETCH(QString, trigger);
        QFETCH(QString, pattern);
        QFETCH(int, seconds);
        QFETCH(QString, told);
        Session<port::SimulatedPort> session; // its lines never move: no edge comes
        auto [still, dialog, ui, parent] = session.parts();
        ui.lines->setCurrentText(lines);
        ui.trigger->setCurrentText(trigger);
        ui.pattern->setText(pattern);
        setLength(ui, seconds, QStringLiteral("s"));
        // The settings are refused in the click itself, so the dialog isn't running right after it
        // and the session's port is still installed.
        QTest::mouseClick(ui.start, Qt::LeftButton);
        QVERIFY(!dialog.running());
        if (!told.isEmpty())
            QCOMPARE(ui.state->text(), told);
        else
            QVERIFY(ui.state->text() != QStringLiteral("Bereit.") && !ui.state->text().isEmpty());
        QCOMPARE(&port::installedBackend(), static_cast<port::Backend *>(&still));
    }

    void writeDuringCaptureLandsInItAndOnThePort()
    {
        Session<port::GeneratorPort> session;
        auto [generator, dialog, ui, parent] = session.parts();
        ui.lines->setCurrentText(QStringLiteral("Nur Statusleitungen"));
        setLength(ui, 300, QStringLiteral("ms"));
        QTest::mouseClick(ui.start, Qt::LeftButton);
        // Waits until the capture is at least a fifth done, then notes how far it is.
        QTRY_VERIFY(ui.progress->value() >= 20);
        const int shown = ui.progress->value();
        // As the output window writes: through PortOut, on the windows' thread.
        PortOut(port::kDataRegister, 0x5A);
        // The write reads back at once through PortIn while the capture runs.
        QCOMPARE(PortIn(port::kDataRegister), 0x5A);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.resultWindow() != nullptr, 20'000);
        const capture::CaptureResult &result = dialog.resultWindow()->result();
        // Exactly one write is logged, with its value.
        QCOMPARE(result.writes().size(), std::size_t(1));
        const recording::WriteLog::Write write = result.writes().at(0);
        QCOMPARE(write.value, 0x5A);
        // shown percent of 300 ms is shown·3000 µs: with 20 % shown, the write came at 59 000 µs
        // or later, with 1000 µs slack, and by the capture's end.
        QVERIFY2(write.elapsedUs >= std::int64_t(shown) * 3000 - 1000 && write.elapsedUs <= 300'000,
                 qPrintable(QStringLiteral("at %1 µs, %2 % shown").arg(write.elapsedUs).arg(shown)));
        // After the capture the generator's data register holds the value written during it.
        QCOMPARE(generator.in(port::kDataRegister), 0x5A);
        // After the capture the writes reach the port at once again.
        PortOut(port::kDataRegister, 0x21);
        QCOMPARE(generator.in(port::kDataRegister), 0x21);
        // The later write reached the generator directly and was not added to the finished result.
        QCOMPARE(result.writes().size(), std::size_t(1));
        giveUp(dialog.resultWindow());
    }

    void saveAndJournal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("input");
        // sigrok-cli reads .sr as it is; .vcd needs its input format named with -I.
        QTest::newRow(".sr") << QStringLiteral("erfassung.sr") << QStringList{};
        QTest::newRow(".vcd") << QStringLiteral("erfassung.vcd") << QStringList{QStringLiteral("-I"), QStringLiteral("vcd")};
    }

    void saveAndJournal()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, input);
        Session<port::GeneratorPort> session;
        auto [generator, dialog, ui, parent] = session.parts();
        // The default lines, so the saved file holds data lanes such as pin2_D0 beside pin10_ACK.
        setLength(ui, 20, QStringLiteral("ms"));
        forms::CaptureWindow *window = runToWindow(dialog, ui);
        QVERIFY2(window, qPrintable(ui.state->text()));
        const QString journal = window->journalPath();
        // The journal exists as soon as the window does.
        QVERIFY(QFile::exists(journal));
        // The dialog closed, the result's window stays.
        QVERIFY(dialog.close());
        QVERIFY(window->isVisible());
        // The journal's thread writes it within a moment.
        QTRY_COMPARE(journalRows(journal), window->result().size());

        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(window->saveTo(path));
        QVERIFY(QFile::exists(path));
        // Saving removes the journal and clears unsaved.
        QVERIFY2(!QFile::exists(journal), "the journal of a saved capture stays");
        QVERIFY(!window->unsaved());
        // The readback runs only where sigrok-cli is installed.
        if (!QStandardPaths::findExecutable(QStringLiteral("sigrok-cli")).isEmpty()) {
            const QString shown = sigrokShow(input + QStringList{QStringLiteral("-i"), path});
            QVERIFY2(shown.contains(QStringLiteral("pin10_ACK")), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("pin2_D0")), qPrintable(shown));
        }
        // Saved: closing asks nothing.
        MessageBoxWatcher boxes;
        QVERIFY(window->close());
        // The capture is saved, so no box came.
        QVERIFY(boxes.boxes().isEmpty());
    }

    void unsavedCaptureAsksAndItsJournalOpensAgain()
    {
        Session<port::GeneratorPort> session;
        auto [generator, dialog, ui, parent] = session.parts();
        ui.lines->setCurrentText(QStringLiteral("Nur Statusleitungen"));
        setLength(ui, 10, QStringLiteral("ms"));
        // QPointer turns null if the window is deleted, which QVERIFY(window) checks below.
        QPointer<forms::CaptureWindow> window = runToWindow(dialog, ui);
        QVERIFY2(window, qPrintable(ui.state->text()));
        const QString journal = window->journalPath();
        const std::size_t rows = window->result().size();

        // "Abbrechen" in the question: the window stays, and so does the journal.
        MessageBoxWatcher boxes;
        boxes.setAnswer(QStringLiteral("Abbrechen"));
        // With Abbrechen, confirmCapturesEnd returns false after asking once.
        QVERIFY(!forms::confirmCapturesEnd());
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Die Schnellerfassung ist noch nicht gespeichert. Speichern?"));
        QVERIFY(window);
        QVERIFY(QFile::exists(journal));

        // Left behind by a crash: the window goes without its question, the journal stays.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // Deleting the window directly skips closing, so no question is asked and the journal
        // stays, as after a crash.
        delete window.data();
        QVERIFY(QFile::exists(journal));
        // openCaptureJournal puts a new window under parent, found by its object name, with the
        // same rows and journal path.
        QVERIFY(forms::openCaptureJournal(&parent, journal));
        auto *again = parent.findChild<forms::CaptureWindow *>(QStringLiteral("Erfassungsfenster"));
        QVERIFY(again);
        QCOMPARE(again->result().size(), rows);
        QCOMPARE(again->journalPath(), journal);

        // "Nein": given up, the journal goes with the window.
        boxes.clear();
        boxes.setAnswer(QStringLiteral("Nein"));
        QVERIFY(again->close());
        // One question again, answered Nein, and the journal goes with the window.
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(!QFile::exists(journal), "the journal of a capture given up stays");
    }
};

VELKAN_TEST_MAIN(TestCaptureDialog)
#include "tst_capture_dialog.moc"
