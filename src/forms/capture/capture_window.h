// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A finished capture in a diagram window of its own, with its save: the
// window owns the capture and its journal, which is removed once the capture
// is saved or the user gives it up. Closing the window, or ending the tool,
// with the capture unsaved asks first (save, give up, or stay).
#pragma once

#include "capture/capture_result.h"
#include "forms/diagram/diagram_window.h"
#include "recording/journal/journal_writer.h"

#include <QString>
#include <memory>

namespace forms {

class CaptureWindow : public DiagramWindow {
    Q_OBJECT

public:
    // `journal` may be empty where none could be written.
    CaptureWindow(QWidget *parent, std::unique_ptr<capture::CaptureResult> result,
                  std::unique_ptr<recording::JournalWriter> journal);
    ~CaptureWindow() override;

    [[nodiscard]] const capture::CaptureResult &result() const { return *m_result; }
    [[nodiscard]] bool unsaved() const { return !m_done; }
    // The journal's file, empty without one or once removed.
    [[nodiscard]] QString journalPath() const;

    // Asks for a file and saves; true once the capture is in a file.
    bool save();
    // Saves to `path` (its suffix says the kind); a box says why not.
    bool saveTo(const QString &path);
    // Whether the window may go: asks when the capture is unsaved.
    [[nodiscard]] bool confirmEnd();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The capture needs its journal no more: saved, or given up.
    void finish();

    std::unique_ptr<capture::CaptureResult> m_result;
    std::unique_ptr<recording::JournalWriter> m_journal;
    bool m_done = false;
};

// Whether the tool may end: every capture window with an unsaved capture
// asks; false once the user chose to stay.
[[nodiscard]] bool confirmCapturesEnd();

// Opens the capture kept in the journal at `path` in a window of its own,
// with its save; the journal is removed once the capture is saved or given
// up. False, with a box saying why, where it cannot be read.
[[nodiscard]] bool openCaptureJournal(QWidget *parent, const QString &path);

} // namespace forms
