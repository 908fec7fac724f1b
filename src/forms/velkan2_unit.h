// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// TForm2, the input window: the same menu as the output window, and inside it
// the recording panel, which reads the port's status lines into a table.
// Switching between the windows is the Shell's.
#pragma once

#include "recording/journal/journal_scan.h"
#include "ui_velkan2_unit.h"

#include <QMainWindow>

class TForm2 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // Takes over a journal left by another run as the recording; false where
    // it could not; `progress` hears how far its reading is.
    [[nodiscard]] bool recover(const QString &path, const recording::ScanProgress &progress = {});

signals:
    // The menu command back to the output window.
    void outputChosen();
    // The window is closing; the program closes with it.
    void closing();
    // The input window turned the data lines to inputs (true) or back.
    void dataLinesInput(bool input);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void place();
    void FormCreate();
    void FormClose();

    void Ausgabe1Click();
    void Programminfos1Click();
    void Programmhilfe1Click();
    void cBrenkel1Click();

    Ui::TForm2 ui;
};
