// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// "Schnellerfassung": the fast capture's settings (lines, trigger,
// pretrigger, length, the trigger's timeout), its run with its state shown
// (waiting for the trigger, capturing with its progress, done with its
// summary or its error), "Abbrechen", and the save of its result. While the
// capture runs it owns the port: the windows' writes go through its thread
// and their reads show its readings (capture::RoutedCapture). A finished
// capture opens in a CaptureWindow of its own and is kept in the journal
// until it is saved or given up.
#pragma once

#include "capture/port_route.h"
#include "capture/settings.h"
#include "forms/capture/capture_window.h"
#include "ui_capture_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

namespace forms {

class CaptureDialog : public QDialog {
    Q_OBJECT

public:
    // `portName` goes into the header of each capture's journal.
    explicit CaptureDialog(const QString &portName, QWidget *parent = nullptr);
    ~CaptureDialog() override;

    // The settings as the controls stand; nothing, and a German `error`, where they do not hold.
    [[nodiscard]] std::optional<capture::Settings> settings(QString &error) const;
    // The window of the last finished capture, while it is open.
    [[nodiscard]] CaptureWindow *resultWindow() const { return m_result; }
    [[nodiscard]] bool running() const { return m_running != nullptr; }

protected:
    void reject() override;

private:
    void Btn_StartenClick();
    void Btn_AbbrechenClick();
    void Btn_SpeichernClick();
    void ComboBox_AusloeserChange();
    void PollTimer();

    // The capture's end: its result shown and journaled, or what went wrong.
    void finish();
    void showRunning(bool running);
    void showState(const QString &text);

    Ui::CaptureDialog ui;
    QString m_portName;
    std::unique_ptr<capture::RoutedCapture> m_running;
    QTimer m_poll;
    QPointer<CaptureWindow> m_result;
};

} // namespace forms
