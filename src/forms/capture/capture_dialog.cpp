// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/capture/capture_dialog.h"

#include "capture/capture_command.h"
#include "capture/capture_journal.h"
#include "port/connector.h"
#include "recording/journal/journal.h"

#include <array>
#include <string>

namespace forms {

namespace {

// Each entry pairs a shown text with its capture::Lines. Combo box index equals array index, and
// settings() relies on this when it indexes kLines.
struct LinesChoice {
    const char *text;
    capture::Lines lines;
};
constexpr std::array kLines{
    LinesChoice{"Status- und Datenleitungen", capture::Lines::All},
    LinesChoice{"Nur Statusleitungen", capture::Lines::Status},
};

// The trigger's kinds; the edges as the command line writes them after "pinN:".
struct TriggerChoice {
    const char *text;
    const char *edge; // nullptr: at once or a pattern
};
// Index 0 is the immediate trigger, whose pretrigger ComboBox_AusloeserChange disables. Index
// kPattern is the pattern, which reads Ed_Muster.
constexpr std::array kTriggers{
    TriggerChoice{"Sofort", nullptr},
    TriggerChoice{"Steigende Flanke", "rise"},
    TriggerChoice{"Fallende Flanke", "fall"},
    TriggerChoice{"Beide Flanken", "edge"},
    TriggerChoice{"Muster", nullptr},
};
// Has to match the position of "Muster" in kTriggers.
constexpr int kPattern = 4;

struct UnitChoice {
    const char *text;
    // The unit's size in microseconds.
    std::int64_t us;
};
// The duration is multiplied by the chosen unit's factor. For example, 5 with "ms" gives 5000 µs.
constexpr std::array kUnits{UnitChoice{"µs", 1}, UnitChoice{"ms", 1000}, UnitChoice{"s", 1'000'000}};
// Index 1, which is "ms".
constexpr int kDefaultUnit = 1;
// Selected by item data, not by position, in the pin combo box.
constexpr int kDefaultPin = 10;
constexpr int kPollMs = 50;

// The shown states; %1 in kTimedOut is filled with the timeout as timeText writes it.
const QString kReady = QStringLiteral("Bereit.");
const QString kWaiting = QStringLiteral("Warte auf den Auslöser …");
const QString kCapturing = QStringLiteral("Erfasse … %1 %");
const QString kTooLong = QStringLiteral("Die Dauer ist höchstens 60 s.");
const QString kDataPin = QStringLiteral("Ein Datenpin als Auslöser braucht die Datenleitungen.");
const QString kFailed = QStringLiteral("Die Schnellerfassung ging nicht: %1.");
const QString kTimedOut = QStringLiteral("Der Auslöser kam nicht innerhalb von %1.");
const QString kCancelledWaiting = QStringLiteral("Abgebrochen, bevor der Auslöser kam.");
const QString kFullWaiting = QStringLiteral("Der Puffer war vor dem Auslöser voll.");
// Appended on a new line to the summary when the journal could not be written.
const QString kNoJournal = QStringLiteral("\nOhne Journal: %1");

} // namespace

CaptureDialog::CaptureDialog(const QString &portName, QWidget *parent) : QDialog(parent), m_portName(portName)
{
    ui.setupUi(this);
    // The input window waits while the dialog is open: its control pins and
    // its data direction must not change under a capture. The output window
    // stays free, its writes go through the capture.
    setWindowModality(Qt::WindowModal);
    for (const LinesChoice &choice : kLines)
        ui.ComboBox_Leitungen->addItem(QString::fromUtf8(choice.text));
    for (const TriggerChoice &choice : kTriggers)
        ui.ComboBox_Ausloeser->addItem(QString::fromUtf8(choice.text));
    // Only data and status pins are offered. Each item's data holds the pin number, which findData
    // and currentData read back.
    for (const port::Pin &pin : port::kPins)
        if (pin.reg == port::PinRegister::Data || pin.reg == port::PinRegister::Status)
            ui.ComboBox_Pin->addItem(QStringLiteral("Pin %1 %2").arg(pin.pin).arg(QLatin1StringView(pin.name)),
                                     pin.pin);
    ui.ComboBox_Pin->setCurrentIndex(ui.ComboBox_Pin->findData(kDefaultPin));
    for (const UnitChoice &unit : kUnits)
        ui.ComboBox_Einheit->addItem(QString::fromUtf8(unit.text));
    ui.ComboBox_Einheit->setCurrentIndex(kDefaultUnit);
    ui.ProgressBar_Fortschritt->setRange(0, 100);
    // Room for the summary's lines from the start, so that the dialog need not grow.
    ui.Label_Zustand->setMinimumHeight(3 * ui.Label_Zustand->fontMetrics().lineSpacing());
    ui.Label_Zustand->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Called once so the pin, pattern and pretrigger fields start enabled to match the first
    // trigger choice.
    ComboBox_AusloeserChange();

    m_poll.setObjectName(QStringLiteral("Timer_Erfassung"));
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &CaptureDialog::PollTimer);
    connect(ui.Btn_Starten, &QPushButton::clicked, this, &CaptureDialog::Btn_StartenClick);
    connect(ui.Btn_Abbrechen, &QPushButton::clicked, this, &CaptureDialog::Btn_AbbrechenClick);
    connect(ui.Btn_Speichern, &QPushButton::clicked, this, &CaptureDialog::Btn_SpeichernClick);
    connect(ui.Btn_Schliessen, &QPushButton::clicked, this, &CaptureDialog::reject);
    connect(ui.ComboBox_Ausloeser, &QComboBox::currentIndexChanged, this, &CaptureDialog::ComboBox_AusloeserChange);
}

CaptureDialog::~CaptureDialog() = default;

std::optional<capture::Settings> CaptureDialog::settings(QString &error) const
{
    capture::Settings settings;
    settings.lines = kLines[std::size_t(ui.ComboBox_Leitungen->currentIndex())].lines;
    // For example, 2 with "s" gives 2,000,000 µs. Longer than capture::kLongestUs is refused
    // before the trigger is read.
    settings.lengthUs = std::int64_t(ui.SpinBox_Dauer->value()) * kUnits[std::size_t(ui.ComboBox_Einheit->currentIndex())].us;
    if (settings.lengthUs > capture::kLongestUs) {
        error = kTooLong;
        return std::nullopt;
    }
    settings.pretriggerPercent = ui.SpinBox_Vorlauf->value();
    // The timeout spin box counts seconds and is converted to microseconds.
    settings.timeoutUs = std::int64_t(ui.SpinBox_Zeitlimit->value()) * 1'000'000;
    const int kind = ui.ComboBox_Ausloeser->currentIndex();
    std::string condition;
    // A pattern uses the typed text, trimmed. Edge kinds build "pinN:edge", for example
    // "pin10:fall". The immediate kind leaves the condition empty. Whatever results goes to
    // parseTrigger, whose reason is shown on failure.
    if (kind == kPattern)
        condition = ui.Ed_Muster->text().trimmed().toStdString();
    else if (const char *edge = kTriggers[std::size_t(kind)].edge)
        condition = "pin" + std::to_string(ui.ComboBox_Pin->currentData().toInt()) + ':' + edge;
    std::string why;
    const auto trigger = capture::parseTrigger(condition, why);
    if (!trigger) {
        error = QString::fromStdString(why);
        return std::nullopt;
    }
    // A trigger on a data pin cannot work while only status lines are read.
    if (trigger->usesData() && !settings.readsData()) {
        error = kDataPin;
        return std::nullopt;
    }
    settings.trigger = *trigger;
    // Where the trigger is at once, the pretrigger would only delay the start.
    if (trigger->kind == capture::Trigger::Kind::Immediate)
        settings.pretriggerPercent = 0;
    return settings;
}

void CaptureDialog::ComboBox_AusloeserChange()
{
    const int kind = ui.ComboBox_Ausloeser->currentIndex();
    ui.ComboBox_Pin->setEnabled(kTriggers[std::size_t(kind)].edge != nullptr);
    ui.Ed_Muster->setEnabled(kind == kPattern);
    // A pretrigger is offered only where the trigger is not immediate.
    ui.SpinBox_Vorlauf->setEnabled(kind != 0);
}

void CaptureDialog::Btn_StartenClick()
{
    QString error;
    const auto chosen = settings(error);
    if (!chosen) {
        showState(error);
        return;
    }
    // The presence of m_running marks a running capture; PollTimer, the cancel button and reject()
    // all check it.
    m_running = std::make_unique<capture::RoutedCapture>(*chosen);
    showRunning(true);
    showState(kWaiting);
    ui.ProgressBar_Fortschritt->setValue(0);
    // From here PollTimer follows the capture's phase every kPollMs until it is Done.
    m_poll.start();
}

void CaptureDialog::Btn_AbbrechenClick()
{
    // Only asks the capture to stop; the result is collected once PollTimer sees Done, or when
    // reject() calls finish().
    if (m_running)
        m_running->capture().stop();
}

void CaptureDialog::Btn_SpeichernClick()
{
    if (m_result)
        (void)m_result->save();
}

void CaptureDialog::PollTimer()
{
    // A tick that arrives after finish() has reset the capture does nothing.
    if (!m_running)
        return;
    capture::Capture &running = m_running->capture();
    switch (running.phase()) {
    case capture::Phase::Starting:
    case capture::Phase::Waiting:
        showState(kWaiting);
        break;
    case capture::Phase::Capturing: {
        // progress() is scaled to whole percent. For example, 0.425 gives 42.
        const int percent = int(running.progress() * 100.0);
        ui.ProgressBar_Fortschritt->setValue(percent);
        showState(kCapturing.arg(percent));
        break;
    }
    case capture::Phase::Done:
        finish();
        break;
    }
}

void CaptureDialog::finish()
{
    m_poll.stop();
    // The result is taken out before the capture is reset. The timeout is read now because the
    // result is moved into the window further down.
    std::unique_ptr<capture::CaptureResult> result = m_running->capture().result();
    const std::int64_t timeoutUs = result ? result->settings().timeoutUs : 0;
    // The port goes back to the windows before anything is shown.
    m_running.reset();
    showRunning(false);
    // Without a result, only the buttons are restored.
    if (!result)
        return;
    const capture::Summary &summary = result->summary();
    if (summary.ending == capture::Ending::Failed) {
        showState(kFailed.arg(QString::fromStdString(summary.error)));
        return;
    }
    // A negative triggerUs means the trigger never came, and the ending chooses the message:
    // cancelled, buffer full, or otherwise a timeout.
    if (summary.triggerUs < 0) {
        showState(summary.ending == capture::Ending::Cancelled    ? kCancelledWaiting
                  : summary.ending == capture::Ending::BufferFull ? kFullWaiting
                                                                  : kTimedOut.arg(QString::fromStdString(
                                                                        capture::timeText(timeoutUs))));
        return;
    }
    ui.ProgressBar_Fortschritt->setValue(100);
    QString text = QString::fromStdString(capture::summaryFigures(summary));
    std::unique_ptr<recording::JournalWriter> journal;
    try {
        // A failed journal does not stop the result from being shown; its message is added to the
        // summary.
        journal = capture::journalCapture(*result, recording::journalFolder(), m_portName);
    } catch (const recording::JournalError &error) {
        text += kNoJournal.arg(error.message());
    }
    showState(text);
    // The dialog's own, so that its modality does not hold the result's window.
    m_result = new CaptureWindow(this, std::move(result), std::move(journal));
    ui.Btn_Speichern->setEnabled(true);
    // Tied to the button, which may go first when the dialog goes.
    QPushButton *saveButton = ui.Btn_Speichern;
    connect(m_result, &QObject::destroyed, saveButton, [saveButton] { saveButton->setEnabled(false); });
}

void CaptureDialog::showRunning(bool running)
{
    ui.Btn_Starten->setEnabled(!running);
    ui.Btn_Abbrechen->setEnabled(running);
    // Save is enabled only when no capture runs and a result window exists.
    ui.Btn_Speichern->setEnabled(!running && m_result);
    for (QWidget *setting : {static_cast<QWidget *>(ui.ComboBox_Leitungen), static_cast<QWidget *>(ui.ComboBox_Ausloeser),
                             static_cast<QWidget *>(ui.ComboBox_Pin), static_cast<QWidget *>(ui.Ed_Muster),
                             static_cast<QWidget *>(ui.SpinBox_Dauer), static_cast<QWidget *>(ui.ComboBox_Einheit),
                             static_cast<QWidget *>(ui.SpinBox_Vorlauf), static_cast<QWidget *>(ui.SpinBox_Zeitlimit)})
        setting->setEnabled(!running);
    // After the blanket enable above, the fields that depend on the trigger kind are set again.
    if (!running)
        ComboBox_AusloeserChange();
}

void CaptureDialog::showState(const QString &text) { ui.Label_Zustand->setText(text); }

void CaptureDialog::reject()
{
    // Closing the dialog ends a capture that still runs; what it captured is kept.
    if (m_running) {
        // The capture is stopped and finish() runs at once, rather than waiting for a poll that
        // would not come once the dialog closes.
        m_running->capture().stop();
        finish();
    }
    QDialog::reject();
}

} // namespace forms
