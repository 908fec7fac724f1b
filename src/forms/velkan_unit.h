// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// TForm1, the output window: the value field whose text is the value on the
// port, the value bar, the port status, the all-on/all-off buttons, the
// single-bit group, and the runs with their speed bar.
//
// Every value that goes out (typed, stepped, a single bit, a run step) passes
// through the value field's text and Ed_EingabeChange, which writes the port and
// refreshes the status. Only start, close, "Alles an"/"Alles aus" and the random
// run write the port directly. The runs are played by a RunPlayer from the run
// table in runs.h.
//
// Key to the controls whose names say little:
//   Label1     the port status, the byte read back from the port
//   Label2     "OK" beside the status; never changes
//   Label3     "Schnell", the fast end of the speed bar
//   Label4     "Langsam", the slow end of the speed bar
//   Label5     the caption "Portstatus"
//   cBrenkel1  the menu command "Copyright"
//   ScrollBar1 the speed bar; ProgressBar1 the value bar
//   RadioGroup1 "Durchläufe", the runs; RadioGroup2 "Einzel Ausgabe", the bits
#pragma once

#include "ui_velkan_unit.h"

#include <QColor>
#include <QMainWindow>
#include <QTimer>
#include <memory>

namespace forms {
class RunPlayer;
}

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Reads the port and shows the byte in Label1.
    void UpdatePortstatus();

    // Names the port in use ("/dev/parport0", "simuliert") in the tooltip of
    // the "Portstatus" area: its frame, caption and both numbers.
    void setPortName(const QString &name);
    // Whether the input window has turned the data lines to inputs: the
    // "Portstatus" tooltip says so and its byte turns blue and follows the
    // lines while the window is shown.
    void setDataLinesInput(bool input);

    // The check marks of "Einlesen" and "Ausgabe": which window is shown.
    void setViewChecks(bool inputShown);

signals:
    // The menu commands that switch to the other window or back to this one.
    void inputChosen();
    void outputChosen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showPortTip();
    void followLines();
    void LinesTimer();
    void FormCreate();
    void FormClose();

    void keepLooks();

    void Ed_EingabeChange();
    void Btn_Alles_anClick();
    void Btn_Alles_ausClick();
    void RadioGroup2Click();

    void RadioGroup1Click();
    void Btn_StopClick();
    void Btn_weiterClick();
    void Btn_abbrechenClick();

    void ScrollBar1Change();
    void ScrollBar1KeyPress(QChar key);

    void Eingabe1Click();
    void Ausgabe1Click();
    void Programminfos1Click();
    void Programmhilfe1Click();
    void cBrenkel1Click();

    // The controls of the idle window, or of one with a run going.
    void showRunning(bool running);

    void setField(int number);

    Ui::TForm1 ui;
    std::unique_ptr<forms::RunPlayer> m_runs;
    QString m_portName;
    QColor m_statusColour; // the status's own green
    // Reads the lines for the status while they are inputs and the window shown.
    QTimer m_linesTimer{this};
    bool m_dataLinesInput = false;
    bool m_shownBefore = false;
};
