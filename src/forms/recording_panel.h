// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The insides of the input window: five lamps for the status lines, the status
// byte in three notations, the sampling interval, and the recording with its
// table and its save to a spreadsheet file (.xlsx or .csv).
//
// The status register is read at the chosen interval while the panel is shown
// or a recording runs; a recording goes on while the window is hidden, and the
// lamps and the table catch up when it is shown again. A recording that is
// still unsaved when the panel goes away (the tool ended by a signal or the
// session, with no one to ask) is saved under $XDG_DATA_HOME/velkan.
#pragma once

#include "recording/recorder.h"
#include "recording/sample_model.h"
#include "toolkit/timer.h"
#include "ui_recording_panel.h"

#include <QPixmap>
#include <QWidget>
#include <array>

namespace forms {

class RecordingPanel : public QWidget {
    Q_OBJECT

public:
    explicit RecordingPanel(QWidget *parent = nullptr);
    ~RecordingPanel() override;

    // Whether the tool may end now: true without an unsaved recording, or
    // after the user chose to save it (and it was saved) or to give it up.
    [[nodiscard]] bool confirmEnd();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Btn_AufzeichnenClick();
    void Btn_AnhaltenClick();
    void Btn_LeerenClick();
    void Btn_SpeichernClick();
    void CheckBox_NurAenderungenClick();
    void ComboBox_IntervallChange();
    void SamplingTimer();

    // Reads the status register once and records it when a recording runs.
    void sample();
    // Lamps, byte, row count and buttons as the recording and the last reading
    // stand. Controls change only when what they show changes, and the table
    // takes new rows at most every kTableRefreshMs while recording, so fast
    // sampling costs little drawing.
    void showState();
    void showStatus(std::uint8_t status);
    // Runs the sampling timer while the panel is shown or a recording runs.
    void updateSampling();
    // Asks for a file and saves; true once the recording is in a file.
    [[nodiscard]] bool save();
    // Saves an unsaved recording without asking; says where on standard error.
    void saveWithoutUser();

    Ui::RecordingPanel ui;
    std::array<QLabel *, 5> m_lamps{};
    QPixmap m_lit;
    QPixmap m_dark;
    recording::Recorder m_recorder;
    recording::SampleModel m_model{m_recorder};
    toolkit::Timer m_timer{this};
    int m_lastStatus = -1;
    int m_shownStatus = -1;
    recording::Recorder::Clock::time_point m_tableShown{};
};

} // namespace forms
