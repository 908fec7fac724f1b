// TForm1, the output window: the value field whose text is the value on the
// port, the value bar, the port status, the all-on/all-off buttons, the
// single-bit group, and the runs with their speed bar.
//
// Every value that goes out (typed, stepped, a single bit, a run step) passes
// through the value field's text and Ed_EingabeChange, which writes the port and
// refreshes the status. Only start, close, "Alles an"/"Alles aus" and the random
// run write the port directly.
//
// A run is one or two of the seven timers: the timer of the current phase steps
// the field's text once per tick and, at the end of its range, hands over to the
// other phase, wraps, or ends the run. The speed bar sets all seven intervals.
#pragma once

#include "toolkit/timer.h"
#include "ui_velkan_unit.h"

#include <QMainWindow>
#include <array>

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Reads the port and shows the byte in Label1.
    void UpdatePortstatus();

    Ui::TForm1 ui;
    toolkit::Timer Timer1{this};
    toolkit::Timer Timer2{this};
    toolkit::Timer Timer3{this};
    toolkit::Timer Timer4{this};
    toolkit::Timer Timer5{this};
    toolkit::Timer Timer6{this};
    toolkit::Timer Timer7{this};

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormClose();

    void Ed_EingabeChange();
    void Btn_Alles_anClick();
    void Btn_Alles_ausClick();
    void RadioGroup2Click();

    void RadioGroup1Click();
    void Btn_StopClick();
    void Btn_weiterClick();
    void Btn_abbrechenClick();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void Timer6Timer();
    void Timer7Timer();

    void ScrollBar1Change();
    void ScrollBar1KeyPress(QChar key);

    void Eingabe1Click();
    void Ausgabe1Click();
    void Programminfos1Click();
    void Programmhilfe1Click();
    void cBrenkel1Click();

    // The cancel's steps after the field is set back to 0.
    void restoreIdle();
    // Runs a step of a run; where the port fails in it, the run stops as if
    // cancelled before the error is shown, so that it opens one box only.
    void stopRunOnPortFault(void (TForm1::*step)());

    // The number in the field's text, and the field set to a new number.
    [[nodiscard]] int fieldNumber() const;
    void setField(int number);
    [[nodiscard]] std::array<toolkit::Timer *, 7> timers();

    // The phase timer that "Stop" halted, for "Weiter" to start again.
    toolkit::Timer *m_pausedPhase = nullptr;
    bool m_shownBefore = false;
};

// The output window of the running program; set while it exists.
extern TForm1 *Form1;
