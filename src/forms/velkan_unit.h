// TForm1, the output window: the value field whose text is the value on the
// port, the value bar, the port status, the all-on/all-off buttons, the
// single-bit group, and the runs with their speed bar.
//
// Every value that goes out (typed, stepped, a single bit, a run step) passes
// through the value field's text and Ed_EingabeChange, which writes the port and
// refreshes the status. Only start, close, "Alles an"/"Alles aus" and the random
// run write the port directly.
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

    bool m_shownBefore = false;
};

// The output window of the running program; set while it exists.
extern TForm1 *Form1;
