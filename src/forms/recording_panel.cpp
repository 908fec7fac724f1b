// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/recording_panel.h"

#include "forms/save_dialog.h"
#include "port/port.h"
#include "port/control_lines.h"
#include "port/status_lines.h"
#include "recording/files/atomic_file.h"
#include "recording/files/emergency_save.h"
#include "recording/journal/journal.h"
#include "recording/journal/journal_format.h"
#include "recording/files/save_by_suffix.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QTimer>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace forms {

namespace {

constexpr std::array kIntervals{5, 10, 20, 50, 100, 200, 500, 1000};
constexpr int kDefaultInterval = 100;
constexpr auto kTableRefresh = std::chrono::milliseconds(50);
constexpr auto kAckRefresh = std::chrono::milliseconds(250);

const QString kCaption = QStringLiteral("Velkan Einlesen");
const QString kSavingNow = QStringLiteral("Die Aufzeichnung wird gerade gespeichert.");
constexpr int kSaveProgressRefresh = 100; // ms
constexpr auto kSaveAboutToEnd = std::chrono::milliseconds(500);

// The panels that exist, for an exit that does not close the windows.
std::vector<RecordingPanel *> &livePanels()
{
    static std::vector<RecordingPanel *> panels;
    return panels;
}

// The port in use, named in the header of each journal.
QString &journalPortName()
{
    static QString name;
    return name;
}

} // namespace

RecordingPanel::RecordingPanel(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    m_session.recorder().useJournal(recording::journalFolder(), journalPortName());
    for (const int interval : kIntervals)
        ui.ComboBox_Intervall->addItem(QStringLiteral("%1 ms").arg(interval), interval);
    ui.ComboBox_Intervall->setCurrentIndex(
        static_cast<int>(std::find(kIntervals.begin(), kIntervals.end(), kDefaultInterval) -
                         kIntervals.begin()));

    m_model.setGaps(m_session.recorder().gaps());
    ui.Tabelle->setRowsModel(&m_model);
    // Fixed row heights and column widths: the view never measures the rows,
    // so a million of them scroll as lightly as ten; beyond 65 536 rows it
    // holds a window of them, so a day's recording costs its header no more.
    ui.Tabelle->verticalHeader()->hide();
    ui.Tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui.Tabelle->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui.Tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sizeColumns();
    // A recording that brings a column (the data lines read in) resets the model.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &RecordingPanel::sizeColumns);

    ui.Diagramm->setSource(m_session.recorder());
    ui.Diagramm->setWriteLog(m_session.recorder().writes());
    ui.Diagramm->setGaps(m_session.recorder().gaps());
    ui.Label_Tasten->setToolTip(
        QStringLiteral("Strg+Rad oder + und −: Zoom um die Maus (Rad allein, wo alle Spuren passen); Rad: "
                       "Spuren rollen; Ziehen oder ← und →: Verschieben; Ziehen mit rechter Maustaste: Zoom auf "
                       "den Bereich; Pos1 und Ende: Anfang und Ende der Aufzeichnung; Klick oder 1: Marke 1, "
                       "Umschalt+Klick oder 2: Marke 2; Strg+← und Strg+→: vorige und nächste Flanke der Spur "
                       "(↑ und ↓ wählen sie); Entf: Marken weg"));
    connect(ui.Btn_Alles, &QPushButton::clicked, ui.Diagramm, &TimingDiagram::fitAll);
    connect(ui.Btn_Fenster, &QPushButton::clicked, this, [this] {
        if (!m_diagramWindow)
            m_diagramWindow = new DiagramWindow(this);
        m_diagramWindow->open(m_session.recorder(), &m_session.recorder().writes(), &m_session.recorder().gaps());
    });

    // The fast capture beside the view's tabs, where the row has room.
    auto *quickCapture = new QPushButton(QStringLiteral("Sch&nellerfassung…"), ui.Ansicht);
    quickCapture->setObjectName(QStringLiteral("Btn_Schnellerfassung"));
    ui.Ansicht->setCornerWidget(quickCapture, Qt::TopRightCorner);
    connect(quickCapture, &QPushButton::clicked, this, [this] {
        if (!m_captureDialog)
            m_captureDialog = new CaptureDialog(journalPortName(), this);
        m_captureDialog->show();
        m_captureDialog->raise();
        m_captureDialog->activateWindow();
    });

    m_timer.setObjectName(QStringLiteral("Timer_Abtastung"));
    m_timer.onTimer.connect(this, &RecordingPanel::SamplingTimer);
    m_timer.setInterval(kDefaultInterval);
    m_session.recorder().setInterval(std::chrono::milliseconds(kDefaultInterval));
    connect(ui.Btn_Aufzeichnen, &QPushButton::clicked, this, &RecordingPanel::Btn_AufzeichnenClick);
    connect(ui.Btn_Anhalten, &QPushButton::clicked, this, &RecordingPanel::Btn_AnhaltenClick);
    connect(ui.Btn_Leeren, &QPushButton::clicked, this, &RecordingPanel::Btn_LeerenClick);
    connect(ui.Btn_Speichern, &QPushButton::clicked, this, &RecordingPanel::Btn_SpeichernClick);
    connect(ui.CheckBox_NurAenderungen, &QCheckBox::toggled, this,
            &RecordingPanel::CheckBox_NurAenderungenClick);
    connect(ui.ComboBox_Intervall, &QComboBox::currentIndexChanged, this,
            &RecordingPanel::ComboBox_IntervallChange);
    connect(ui.Stecker, &forms::ConnectorView::controlPinSwitched, this, &RecordingPanel::switchControlPin);
    connect(ui.CheckBox_Datenleitungen, &QCheckBox::clicked, this, &RecordingPanel::CheckBox_DatenleitungenClick);
    if (port::canReadData()) {
        ui.CheckBox_Datenleitungen->setToolTip(
            QStringLiteral("Schaltet die Datenleitungen (Pins 2 bis 9) auf Eingang: der Stecker und die "
                           "Aufzeichnung zeigen dann das Byte auf den Leitungen"));
    } else {
        ui.CheckBox_Datenleitungen->setEnabled(false);
        ui.CheckBox_Datenleitungen->setToolTip(
            QStringLiteral("Dieser Port kann seine Datenleitungen nicht auf Eingang schalten: der Treiber "
                           "meldet keinen bidirektionalen Betrieb (TRISTATE)"));
    }
    // The control lines as the tool finds them, to be put back at the end.
    try {
        m_control = port::keepFoundControl();
    } catch (const port::PortError &) {
        // The first reading says what is wrong with the port.
    }
    showPins();
    showState();
    // The window opens on "Aufzeichnen": a key pressed right after opening it
    // records, and does not switch a line of the socket.
    ui.Btn_Aufzeichnen->setFocus();
    // The list first: an exit handler registered after it runs before it is destroyed.
    livePanels().push_back(this);
    [[maybe_unused]] static const bool atExit = std::atexit(saveAllAtExit) == 0;
}

void RecordingPanel::sizeColumns()
{
    const QFontMetrics header = ui.Tabelle->horizontalHeader()->fontMetrics();
    const auto &layout = m_model.layout();
    for (int column = 0; column < int(layout.size()); ++column) {
        // The time since the start fits for more than a hundred days.
        const recording::Field field = layout[std::size_t(column)].field;
        const QString widest = field == recording::Field::TimeOfDay ? QStringLiteral("00:00:00,000")
                               : field == recording::Field::Elapsed ? QStringLiteral("0000000000")
                                                                    : QStringLiteral("0000000");
        const QString title = m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        ui.Tabelle->setColumnWidth(column,
                                   std::max(header.horizontalAdvance(title), header.horizontalAdvance(widest)) + 12);
    }
}

void RecordingPanel::setPortName(const QString &name)
{
    journalPortName() = name;
    for (RecordingPanel *panel : livePanels())
        panel->m_session.recorder().useJournal(recording::journalFolder(), name);
}

void RecordingPanel::reportJournalProblem()
{
    const std::optional<QString> problem = m_session.recorder().takeJournalProblem();
    if (!problem)
        return;
    // After the sample that found it, once the event loop runs: the box does
    // not hold up the tick, and the recording goes on beneath it.
    const QString text = *problem + QStringLiteral("\rDie Aufzeichnung geht im Speicher weiter, "
                                                   "bei einem Absturz ginge sie aber verloren.");
    QTimer::singleShot(0, this, [text] { toolkit::showWarning(toolkit::Application::title(), text); });
}

RecordingPanel::~RecordingPanel()
{
    std::erase(livePanels(), this);
    saveWithoutUser();
    // The windows' close has put 0 on the data register by now.
    try {
        port::restoreLines();
    } catch (const port::PortError &error) {
        std::fprintf(stderr, "velkan: %s\n", error.what());
    }
}

void RecordingPanel::saveAllAtExit()
{
    if (livePanels().empty())
        return;
    // As at the windows' close: 0 on the port first, then the file.
    port::clearForExit();
    for (RecordingPanel *panel : livePanels())
        panel->saveWithoutUser();
}

void RecordingPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_session.recorder().recording())
        toolkit::guarded([this] { restartAck(); });
    updateSampling();
    toolkit::guarded([this] { sample(); });
}

void RecordingPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSampling();
}

void RecordingPanel::updateSampling() { m_timer.setEnabled(isVisible() || m_session.recorder().recording()); }

// --- reading the port ---

void RecordingPanel::SamplingTimer()
{
    try {
        sample();
    } catch (...) {
        portFailed();
    }
}

void RecordingPanel::portFailed()
{
    // A port that fails once fails on every tick: stop, then say why once.
    m_session.recorder().stop();
    m_timer.setEnabled(false);
    showState();
    toolkit::Application::handleException(std::current_exception());
}

void RecordingPanel::switchControlPin(int pin)
{
    const auto line = std::find_if(port::kControlLines.begin(), port::kControlLines.end(),
                                   [pin](const port::ControlLine &candidate) { return candidate.pin == pin; });
    if (line == port::kControlLines.end())
        return;
    const std::uint8_t next = port::withPin(m_control, *line, !port::pinHigh(m_control, *line));
    try {
        port::writeControl(next);
    } catch (...) {
        portFailed();
        return;
    }
    m_control = next;
    showPins();
}

void RecordingPanel::showPins()
{
    const bool input = port::dataInput();
    ui.Stecker->setRegisters(input ? m_lines : port::dataLatch(),
                             m_lastStatus >= 0 ? std::uint8_t(m_lastStatus) : port::kStatusUnplugged, m_control,
                             input);
}

void RecordingPanel::CheckBox_DatenleitungenClick()
{
    QCheckBox *box = ui.CheckBox_Datenleitungen;
    const bool input = box->isChecked();
    if (input == port::dataInput())
        return;
    // Back to outputs the port drives the latched byte at once: the user says so first.
    if (!input && toolkit::ask(kCaption,
                               QStringLiteral("Die Datenleitungen werden wieder Ausgänge und führen sofort "
                                              "den Wert %1. Umschalten?")
                                   .arg(port::dataLatch()),
                               false, toolkit::Answer::No) != toolkit::Answer::Yes) {
        box->setChecked(true);
        return;
    }
    try {
        port::setDataInput(input);
    } catch (...) {
        box->setChecked(port::dataInput());
        portFailed();
        return;
    }
    emit dataLinesTurned(input);
    toolkit::guarded([this] { sample(); });
}

void RecordingPanel::sample()
{
    const std::uint8_t status = PortIn(port::kStatusRegister);
    m_lastStatus = status;
    const bool input = port::dataInput();
    if (input)
        m_lines = PortIn(port::kDataRegister);
    recording::PortReading reading{status, input ? std::int16_t(m_lines) : std::int16_t(-1), m_control, {}};
    // The window's own count always; the recording's (in the session) only while it runs.
    if (port::hasInterrupt()) {
        reading.interrupts = port::takeInterrupts();
        m_ack.addInterrupts(*reading.interrupts);
    } else {
        m_ack.addSample(status);
    }
    // The time of day costs a look at the time zone: only a recording needs it.
    if (m_session.recording())
        m_session.take(reading, recording::Recorder::Clock::now(), QTime::currentTime().msecsSinceStartOfDay(),
                       port::dataLatch());
    reportJournalProblem();
    // A hidden panel only records; it shows everything when it is shown again.
    if (isVisible())
        showState();
}

void RecordingPanel::showStatus(std::uint8_t status)
{
    showPins();
    if (status == m_shownStatus)
        return;
    m_shownStatus = status;
    ui.Label_Byte->setText(QString::number(status));
    ui.Label_Hex->setText(QStringLiteral("$%1").arg(status, 2, 16, QLatin1Char('0')).toUpper());
    ui.Label_Bin->setText(QStringLiteral("%1").arg(status, 8, 2, QLatin1Char('0')));
}

void RecordingPanel::restartAck()
{
    if (port::hasInterrupt())
        (void)port::takeInterrupts(); // those before the count began
    m_ack.restart(recording::Recorder::Clock::now());
    showAck(true);
}

void RecordingPanel::showAck(bool now)
{
    const auto time = recording::Recorder::Clock::now();
    if (!now && time - m_ackShown < kAckRefresh)
        return;
    m_ackShown = time;
    const bool sampled = !port::hasInterrupt();
    // While a recording runs, its count (the one in its rows); else the window's own.
    const recording::AckCounter &shown = m_session.recording() ? m_session.ack() : m_ack;
    const QString rate = QString::number(shown.perSecond(time), 'f', 1).replace(u'.', u',');
    const auto pulses = shown.count();
    ui.Label_ACK->setText(QStringLiteral("ACK: %1 %2, %3/s%4")
                              .arg(pulses)
                              .arg(pulses == 1 ? QStringLiteral("Impuls") : QStringLiteral("Impulse"), rate,
                                   sampled ? QStringLiteral(" (abgetastet)")
                                                 : QString()));
    const QString since = m_session.recorder().recording() ? QStringLiteral("seit Beginn der Aufzeichnung")
                                                 : QStringLiteral("seit das Fenster gezeigt wird");
    ui.Label_ACK->setToolTip(
        sampled ? QStringLiteral("Steigende Flanken an ACK (Pin 10) in den abgetasteten Statusbytes, %1. Der Port "
                                 "hat keine Interruptleitung: Impulse, die kürzer als die Abtastung (%2 ms) "
                                 "sind, werden nicht gezählt.")
                      .arg(since)
                      .arg(m_timer.interval())
                : QStringLiteral("Interrupts der ACK-Leitung (Pin 10), vom Treiber gezählt, %1.").arg(since));
}

void RecordingPanel::showState()
{
    showAck(false);
    if (m_lastStatus >= 0)
        showStatus(static_cast<std::uint8_t>(m_lastStatus));
    ui.Btn_Aufzeichnen->setEnabled(!m_session.recorder().recording());
    ui.Btn_Anhalten->setEnabled(m_session.recorder().recording());
    ui.Btn_Leeren->setEnabled(!m_session.recorder().empty());
    ui.Btn_Speichern->setEnabled(!m_session.recorder().empty());
    showGaps();

    // The diagram takes the new rows in with the display's next frame.
    ui.Diagramm->rowsArrived();
    if (m_diagramWindow)
        m_diagramWindow->rowsArrived();
    const auto now = recording::Recorder::Clock::now();
    const auto rows = m_session.recorder().size();
    const bool emptied = rows < static_cast<std::size_t>(m_model.rowCount());
    if (m_session.recorder().recording() && !emptied && now - m_tableShown < kTableRefresh)
        return;
    m_tableShown = now;
    const int rowsBefore = m_model.rowCount();
    m_model.sync();
    if (m_model.rowCount() == rowsBefore && !emptied)
        return;
    if (m_session.recorder().recording() && isVisible())
        ui.Tabelle->scrollToBottom();
    ui.Label_Zeilen->setText(rows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(rows));
}

// Readings that came late, as gaps: how many and the longest.
void RecordingPanel::showGaps()
{
    const recording::GapList &gaps = m_session.recorder().gaps();
    if (gaps.size() == m_gapsShown)
        return;
    m_gapsShown = gaps.size();
    const qint64 longestMs = gaps.longestUs() / 1000;
    ui.Label_Luecken->setText(gaps.empty() ? QString()
                              : gaps.size() == 1
                                  ? QStringLiteral("1 Lücke, %1 ms").arg(longestMs)
                                  : QStringLiteral("%1 Lücken, längste %2 ms").arg(gaps.size()).arg(longestMs));
}

// --- the recording ---

void RecordingPanel::Btn_AufzeichnenClick()
{
    m_session.start(recording::Recorder::Clock::now(), port::dataLatch());
    updateSampling();
    sample(); // the first row at once
    showState();
    ui.Btn_Anhalten->setFocus();
}

void RecordingPanel::Btn_AnhaltenClick()
{
    m_session.pause();
    updateSampling();
    showState();
    ui.Btn_Aufzeichnen->setFocus();
}

bool RecordingPanel::recover(const QString &path, const recording::ScanProgress &progress)
{
    try {
        m_session.restore(path, progress);
    } catch (const recording::JournalError &error) {
        toolkit::showError(kCaption, error.message());
        return false;
    }
    updateSampling();
    showState();
    return true;
}

void RecordingPanel::Btn_LeerenClick()
{
    if (m_session.saving()) {
        // Asked once: the save stops, its target stays as it was.
        if (toolkit::ask(kCaption, kSavingNow + QStringLiteral(" Speichern abbrechen und die Aufzeichnung leeren?"),
                         false, toolkit::Answer::No) != toolkit::Answer::Yes)
            return;
        m_session.cancelSave();
        endSave();
    } else if (m_session.unsaved() &&
               toolkit::ask(kCaption, QStringLiteral("Die Aufzeichnung ist nicht gespeichert. Trotzdem leeren?"),
                            false, toolkit::Answer::No) != toolkit::Answer::Yes) {
        return;
    }
    m_session.clear();
    showState();
}

void RecordingPanel::CheckBox_NurAenderungenClick()
{
    m_session.recorder().setOnlyChanges(ui.CheckBox_NurAenderungen->isChecked());
}

void RecordingPanel::ComboBox_IntervallChange()
{
    const int index = ui.ComboBox_Intervall->currentIndex();
    if (index < 0 || index >= int(kIntervals.size()))
        return;
    m_timer.setInterval(kIntervals[std::size_t(index)]);
    m_session.recorder().setInterval(std::chrono::milliseconds(kIntervals[std::size_t(index)]));
}

// --- saving ---

void RecordingPanel::Btn_SpeichernClick() { (void)save(); }

bool RecordingPanel::save()
{
    if (m_session.saving()) {
        toolkit::showInformation(kCaption, kSavingNow + QStringLiteral(" Ein weiteres Speichern geht, wenn es "
                                                                       "fertig oder abgebrochen ist."));
        return false;
    }
    const QString path = SaveDialog::ask(this, m_session.recorder().size());
    if (path.isEmpty())
        return false;
    // The rows as they stand once the file is chosen; later ones stay unsaved.
    m_session.beginSave(path);
    reportJournalProblem();
    showSaveProgress();
    return waitForSave() && endSave();
}

bool RecordingPanel::waitForSave()
{
    // The window goes on meanwhile: readings, the output window's runs, the
    // progress. The loop ends when the save has ended, or earlier where the
    // tool ends (the application's exit ends every loop).
    QEventLoop loop;
    QTimer tick;
    bool ended = false;
    connect(&tick, &QTimer::timeout, &loop, [this, &loop, &ended] {
        if (!m_session.saving() || m_session.save()->finished()) {
            ended = true;
            loop.quit();
        } else {
            showSaveProgress();
        }
    });
    tick.start(kSaveProgressRefresh);
    loop.exec();
    return ended;
}

bool RecordingPanel::endSave()
{
    const std::optional<recording::SaveJob::Outcome> outcome = m_session.endSave();
    if (m_saveProgress && m_saveProgress->isVisible()) {
        m_saveProgress->hide();
        // The input window had the keys before the progress came up.
        window()->activateWindow();
    }
    showState();
    if (!outcome)
        return false; // ended by another who waited for it
    if (outcome->end == recording::SaveJob::End::Failed)
        toolkit::showError(toolkit::Application::title(),
                           outcome->message + QStringLiteral("\rDie Aufzeichnung bleibt im Fenster."));
    return outcome->end == recording::SaveJob::End::Saved;
}

void RecordingPanel::showSaveProgress()
{
    const recording::SaveJob *job = m_session.save();
    if (!job)
        return;
    if (!m_saveProgress) {
        m_saveProgress = new SaveProgress(this);
        connect(m_saveProgress, &SaveProgress::cancelled, this, [this] { m_session.cancelSave(); });
    }
    const auto running = std::chrono::duration_cast<std::chrono::milliseconds>(job->running());
    m_saveProgress->show(job->rowsDone(), job->rows(), running);
}

bool RecordingPanel::confirmEnd()
{
    if (!confirmCapturesEnd())
        return false;
    if (m_session.saving()) {
        // A save whose file is in place but whose end the window has not yet
        // taken (it looks every 100 ms), or that is about to end, is taken
        // here without a question.
        const auto asked = std::chrono::steady_clock::now();
        while (!m_session.save()->finished() && std::chrono::steady_clock::now() - asked < kSaveAboutToEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The safe answer waits: nothing of the recording is lost.
        if (!m_session.save()->finished()) {
            if (toolkit::ask(kCaption, kSavingNow + QStringLiteral(" Nach dem Speichern beenden?"), false,
                             toolkit::Answer::Yes) != toolkit::Answer::Yes)
                return false;
            showSaveProgress();
            if (!waitForSave())
                return true; // the tool ends anyway; its end waits for the save
        }
        endSave();
    }
    if (!m_session.unsaved())
        return true;
    switch (toolkit::ask(kCaption,
                         QStringLiteral("Die Aufzeichnung ist noch nicht gespeichert. Speichern?"), true)) {
    case toolkit::Answer::Yes:
        return save();
    case toolkit::Answer::No:
        m_session.giveUp();
        return true;
    case toolkit::Answer::Cancel:
        break;
    }
    return false;
}

void RecordingPanel::saveWithoutUser()
{
    try {
        // A running save first: where it succeeds, nothing is left unsaved.
        if (const std::optional<QString> path = m_session.saveUnattended(QDateTime::currentDateTime()))
            std::fprintf(stderr, "velkan: Aufzeichnung gespeichert in %s\n", QFile::encodeName(*path).constData());
    } catch (const recording::SaveError &error) {
        std::fprintf(stderr, "velkan: Aufzeichnung nicht gespeichert: %s\n", error.what());
    }
}

} // namespace forms
