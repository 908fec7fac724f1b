// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The insides of the input window: the drawing of the port's socket with all
// its lines (the control lines switched from there), the status byte in three
// notations, the sampling interval, and the recording with its table or its
// timing diagram, the data register's writes while it runs, and its save to a
// spreadsheet file (.xlsx or .csv) or a signal dump for logic-analyzer
// programs (.vcd).
//
// The status register is read at the chosen interval while the panel is shown
// or a recording runs; a recording goes on while the window is hidden, and the
// lamps and the table catch up when it is shown again. A recording that is
// still unsaved when the panel goes away (the tool ended by a signal or the
// session, with no one to ask) is saved under $XDG_DATA_HOME/velkan; so is one
// still unsaved when the process exits without the windows' close (the
// display lost, the window killed).
#pragma once

#include "forms/capture/capture_dialog.h"
#include "forms/diagram/diagram_window.h"
#include "forms/diagram/timing_diagram.h"
#include "forms/save_progress.h"
#include "recording/ack_counter.h"
#include "recording/session.h"
#include "forms/table/sample_model.h"
#include "toolkit/time/timer.h"
#include "recording/write_log.h"
#include "port/port.h"
#include "ui_recording_panel.h"

#include <QWidget>
#include <functional>

namespace forms {

class RecordingPanel : public QWidget {
    Q_OBJECT

public:
    explicit RecordingPanel(QWidget *parent = nullptr);
    ~RecordingPanel() override;

    // Whether the tool may end now: true without an unsaved recording, or
    // after the user chose to save it (and it was saved) or to give it up.
    [[nodiscard]] bool confirmEnd();

    // Takes over a journal left by another run as this panel's recording,
    // unsaved and paused; false where it could not (a box says why).
    // `progress` hears how far the reading of its rows is.
    [[nodiscard]] bool recover(const QString &path, const recording::ScanProgress &progress = {});

    // The port in use, for the header of each recording's journal.
    static void setPortName(const QString &name);
    // The data register's writes while the recording ran, on its time axis.
    [[nodiscard]] const recording::WriteLog &writeLog() const { return m_session.recorder().writes(); }

signals:
    // The data lines were turned to inputs (true) or back to outputs.
    void dataLinesTurned(bool input);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Btn_AufzeichnenClick();
    void Btn_AnhaltenClick();
    void Btn_LeerenClick();
    void Btn_SpeichernClick();
    void CheckBox_NurAenderungenClick();
    void CheckBox_DatenleitungenClick();
    void ComboBox_IntervallChange();
    void SamplingTimer();

    // Fits each column of the table to its title and widest value.
    void sizeColumns();
    // Reads the status register once and records it when a recording runs.
    void sample();
    // Lamps, byte, row count and buttons as the recording and the last reading
    // stand. Controls change only when what they show changes, and the table
    // takes new rows at most every kTableRefreshMs while recording, so fast
    // sampling costs little drawing.
    void showState();
    void showStatus(std::uint8_t status);
    // The socket's pins as the registers stand.
    void showPins();
    // The ACK count and its rate; the text changes at most every kAckRefresh.
    void showAck(bool now);
    void showGaps();
    // The window's own ACK count begins again (the window shown).
    void restartAck();
    // Switches the level of a control pin (1, 14, 16 or 17).
    void switchControlPin(int pin);
    // A port fault while in use: the recording stops, one box says why.
    void portFailed();
    // Runs the sampling timer while the panel is shown or a recording runs.
    void updateSampling();
    // Asks for a file and saves, the window going on meanwhile; true once
    // the recording is in a file.
    [[nodiscard]] bool save();
    // Runs the window until the save has ended; false where the tool began
    // to end meanwhile (the save then goes on, and the end waits for it).
    [[nodiscard]] bool waitForSave();
    // Ends the save that has ended: its progress goes, a failure gets its
    // box; true where it saved.
    bool endSave();
    // The running save's progress as text.
    void showSaveProgress();
    // Saves an unsaved recording without asking; says where on standard error.
    void saveWithoutUser();
    // The one box for a journal that could not be written, once.
    void reportJournalProblem();
    // The exit handler: the port at rest, then every panel's recording saved.
    static void saveAllAtExit();

    Ui::RecordingPanel ui;
    recording::Session m_session;
    forms::SampleModel m_model{m_session.recorder()};
    port::DataWriteWatch m_writeWatch{[this](std::uint8_t value, port::DataWriteClock::time_point at) {
        m_session.noteWrite(value, at);
    }};
    toolkit::Timer m_timer{this};
    // The running save's progress and its "Abbrechen", made when first needed.
    SaveProgress *m_saveProgress = nullptr;
    int m_lastStatus = -1;
    std::uint8_t m_control = 0;
    recording::AckCounter m_ack; // the window's own, since it was shown
    std::size_t m_gapsShown = 0;
    recording::Recorder::Clock::time_point m_ackShown{};
    std::uint8_t m_lines = 255; // the data lines' byte, read while they are inputs
    int m_shownStatus = -1;
    recording::Recorder::Clock::time_point m_tableShown{};
    // The diagram in a window of its own, made when first asked for.
    DiagramWindow *m_diagramWindow = nullptr;
    // "Schnellerfassung…", made when first asked for.
    CaptureDialog *m_captureDialog = nullptr;
};

} // namespace forms
