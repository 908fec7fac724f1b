// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// Switching between the two windows.
#include "forms/shell.h"

#include "forms/capture/capture_window.h"
#include "forms/journal_offer.h"

namespace forms {

Shell::Shell()
{
    // Both windows' menus can bring up the output window; only the output window's menu leads to
    // the input window.
    connect(&Form1, &TForm1::inputChosen, this, &Shell::showInput);
    connect(&Form1, &TForm1::outputChosen, this, &Shell::showOutput);
    connect(&Form2, &TForm2::outputChosen, this, &Shell::showOutput);
    connect(&Form2, &TForm2::closing, &Form1, &QWidget::close);
    connect(&Form2, &TForm2::dataLinesInput, &Form1, &TForm1::setDataLinesInput);
}

void Shell::offerLeftJournals(const QString &folder, const OpenCapture &openCapture)
{
    // A journal taken over is recovered into Form2, and only when recover succeeds is the input
    // window shown; a failure returns false and leaves the windows as they are.
    forms::offerLeftJournals(
        &Form1,
        [this](const QString &path, const recording::ScanProgress &progress) {
            if (!Form2.recover(path, progress))
                return false;
            showInput();
            return true;
        },
        folder,
        openCapture ? openCapture : OpenCapture([this](const QString &path) { return openCaptureJournal(&Form2, path); }));
}

// The output window hides with its timers still ticking.
void Shell::showInput()
{
    // Called both from the menu and after a journal is recovered, so both routes set the check
    // marks the same way.
    Form1.setViewChecks(true);
    Form1.hide();
    Form2.show();
}

void Shell::showOutput()
{
    Form1.setViewChecks(false);
    Form2.hide();
    Form1.show();
}

} // namespace forms
