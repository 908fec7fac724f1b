// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/recording_panel.h"

#include "forms/save_dialog.h"
#include "port/port.h"
#include "port/status_lines.h"
#include "recording/atomic_file.h"
#include "recording/csv_writer.h"
#include "recording/emergency_save.h"
#include "recording/xlsx_writer.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QTime>
#include <cstdio>

namespace forms {

namespace {

constexpr std::array kIntervals{5, 10, 20, 50, 100, 200, 500, 1000};
constexpr int kDefaultInterval = 100;
constexpr auto kTableRefresh = std::chrono::milliseconds(50);

const QString kCaption = QStringLiteral("Velkan Einlesen");

// A round lamp of 18 × 18 pixels: lit green for a high pin, dark for a low one.
QPixmap lamp(bool lit)
{
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(lit ? QColor(0x10, 0x60, 0x10) : QColor(0x20, 0x20, 0x20), 1));
    painter.setBrush(lit ? QColor(0x20, 0xd0, 0x20) : QColor(0x40, 0x40, 0x40));
    painter.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    return picture;
}

} // namespace

RecordingPanel::RecordingPanel(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    m_lamps = {ui.Lampe15, ui.Lampe13, ui.Lampe12, ui.Lampe10, ui.Lampe11};
    m_lit = lamp(true);
    m_dark = lamp(false);
    for (const int interval : kIntervals)
        ui.ComboBox_Intervall->addItem(QStringLiteral("%1 ms").arg(interval), interval);
    ui.ComboBox_Intervall->setCurrentIndex(
        static_cast<int>(std::find(kIntervals.begin(), kIntervals.end(), kDefaultInterval) -
                         kIntervals.begin()));

    ui.Tabelle->setModel(&m_model);
    // Fixed row heights and column widths: the view never measures the rows,
    // so a million of them scroll as lightly as ten.
    ui.Tabelle->verticalHeader()->hide();
    ui.Tabelle->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui.Tabelle->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui.Tabelle->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics header = ui.Tabelle->horizontalHeader()->fontMetrics();
    const QStringList titles = recording::columnTitles();
    for (int column = 0; column < titles.size(); ++column) {
        const QString widest = column == int(recording::Column::TimeOfDay) ? QStringLiteral("00:00:00,000")
                                                                            : QStringLiteral("0000000");
        ui.Tabelle->setColumnWidth(
            column, std::max(header.horizontalAdvance(titles[column]), header.horizontalAdvance(widest)) + 12);
    }

    m_timer.setObjectName(QStringLiteral("Timer_Abtastung"));
    m_timer.onTimer.connect(this, &RecordingPanel::SamplingTimer);
    m_timer.setInterval(kDefaultInterval);
    connect(ui.Btn_Aufzeichnen, &QPushButton::clicked, this, &RecordingPanel::Btn_AufzeichnenClick);
    connect(ui.Btn_Anhalten, &QPushButton::clicked, this, &RecordingPanel::Btn_AnhaltenClick);
    connect(ui.Btn_Leeren, &QPushButton::clicked, this, &RecordingPanel::Btn_LeerenClick);
    connect(ui.Btn_Speichern, &QPushButton::clicked, this, &RecordingPanel::Btn_SpeichernClick);
    connect(ui.CheckBox_NurAenderungen, &QCheckBox::toggled, this,
            &RecordingPanel::CheckBox_NurAenderungenClick);
    connect(ui.ComboBox_Intervall, &QComboBox::currentIndexChanged, this,
            &RecordingPanel::ComboBox_IntervallChange);
    showState();
}

RecordingPanel::~RecordingPanel() { saveWithoutUser(); }

void RecordingPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateSampling();
    toolkit::guarded([this] { sample(); });
}

void RecordingPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateSampling();
}

void RecordingPanel::updateSampling() { m_timer.setEnabled(isVisible() || m_recorder.recording()); }

// --- reading the port ---

void RecordingPanel::SamplingTimer()
{
    try {
        sample();
    } catch (...) {
        // A port that fails once fails on every tick: stop, then say why once.
        m_recorder.stop();
        m_timer.setEnabled(false);
        showState();
        toolkit::Application::handleException(std::current_exception());
    }
}

void RecordingPanel::sample()
{
    const std::uint8_t status = PortIn(port::kStatusRegister);
    m_lastStatus = status;
    // The time of day costs a look at the time zone: only a recording needs it.
    if (m_recorder.recording())
        m_recorder.add(status, recording::Recorder::Clock::now(), QTime::currentTime().msecsSinceStartOfDay());
    // A hidden panel only records; it shows everything when it is shown again.
    if (isVisible())
        showState();
}

void RecordingPanel::showStatus(std::uint8_t status)
{
    if (status == m_shownStatus)
        return;
    const int previous = m_shownStatus;
    m_shownStatus = status;
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        const port::StatusLine &line = port::kStatusLines[i];
        const bool high = port::pinHigh(status, line);
        if (previous >= 0 && port::pinHigh(std::uint8_t(previous), line) == high)
            continue;
        m_lamps[i]->setPixmap(high ? m_lit : m_dark);
        m_lamps[i]->setToolTip(QStringLiteral("%1: %2").arg(recording::pinTitle(line),
                                                            high ? QStringLiteral("hoch") : QStringLiteral("tief")));
    }
    ui.Label_Byte->setText(QString::number(status));
    ui.Label_Hex->setText(QStringLiteral("$%1").arg(status, 2, 16, QLatin1Char('0')).toUpper());
    ui.Label_Bin->setText(QStringLiteral("%1").arg(status, 8, 2, QLatin1Char('0')));
}

void RecordingPanel::showState()
{
    if (m_lastStatus >= 0)
        showStatus(static_cast<std::uint8_t>(m_lastStatus));
    ui.Btn_Aufzeichnen->setEnabled(!m_recorder.recording());
    ui.Btn_Anhalten->setEnabled(m_recorder.recording());
    ui.Btn_Leeren->setEnabled(!m_recorder.samples().empty());
    ui.Btn_Speichern->setEnabled(!m_recorder.samples().empty());

    const auto now = recording::Recorder::Clock::now();
    const auto rows = m_recorder.samples().size();
    const bool emptied = rows < static_cast<std::size_t>(m_model.rowCount());
    if (m_recorder.recording() && !emptied && now - m_tableShown < kTableRefresh)
        return;
    m_tableShown = now;
    const int rowsBefore = m_model.rowCount();
    m_model.sync();
    if (m_model.rowCount() == rowsBefore && !emptied)
        return;
    if (m_recorder.recording() && isVisible())
        ui.Tabelle->scrollToBottom();
    ui.Label_Zeilen->setText(rows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(rows));
}

// --- the recording ---

void RecordingPanel::Btn_AufzeichnenClick()
{
    m_recorder.start(recording::Recorder::Clock::now());
    updateSampling();
    sample(); // the first row at once
    showState();
    ui.Btn_Anhalten->setFocus();
}

void RecordingPanel::Btn_AnhaltenClick()
{
    m_recorder.stop();
    updateSampling();
    showState();
    ui.Btn_Aufzeichnen->setFocus();
}

void RecordingPanel::Btn_LeerenClick()
{
    if (m_recorder.unsaved() &&
        toolkit::ask(kCaption, QStringLiteral("Die Aufzeichnung ist nicht gespeichert. Trotzdem leeren?"),
                     false) != toolkit::Answer::Yes)
        return;
    m_recorder.clear();
    showState();
}

void RecordingPanel::CheckBox_NurAenderungenClick()
{
    m_recorder.setOnlyChanges(ui.CheckBox_NurAenderungen->isChecked());
}

void RecordingPanel::ComboBox_IntervallChange()
{
    const int index = ui.ComboBox_Intervall->currentIndex();
    if (index >= 0 && index < int(kIntervals.size()))
        m_timer.setInterval(kIntervals[std::size_t(index)]);
}

// --- saving ---

void RecordingPanel::Btn_SpeichernClick() { (void)save(); }

bool RecordingPanel::save()
{
    const QString path = SaveDialog::ask(this);
    if (path.isEmpty())
        return false;
    // The samples as they stand once the file is chosen; later ones stay unsaved.
    const std::vector<recording::Sample> samples = m_recorder.samples();
    try {
        if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            recording::saveCsv(path, samples);
        else
            recording::saveXlsx(path, samples);
    } catch (const recording::SaveError &error) {
        toolkit::showError(toolkit::Application::title(),
                           error.message() + QStringLiteral("\rDie Aufzeichnung bleibt im Fenster."));
        return false;
    }
    m_recorder.markSaved(samples.size());
    return true;
}

bool RecordingPanel::confirmEnd()
{
    if (!m_recorder.unsaved())
        return true;
    switch (toolkit::ask(kCaption,
                         QStringLiteral("Die Aufzeichnung ist noch nicht gespeichert. Speichern?"), true)) {
    case toolkit::Answer::Yes:
        return save();
    case toolkit::Answer::No:
        m_recorder.markSaved(m_recorder.samples().size()); // given up
        return true;
    case toolkit::Answer::Cancel:
        break;
    }
    return false;
}

void RecordingPanel::saveWithoutUser()
{
    if (!m_recorder.unsaved())
        return;
    try {
        const QString path = recording::saveEmergency(m_recorder.samples(), QDateTime::currentDateTime());
        m_recorder.markSaved(m_recorder.samples().size());
        std::fprintf(stderr, "velkan: Aufzeichnung gespeichert in %s\n", QFile::encodeName(path).constData());
    } catch (const recording::SaveError &error) {
        std::fprintf(stderr, "velkan: Aufzeichnung nicht gespeichert: %s\n", error.what());
    }
}

} // namespace forms
