// TForm2, the input window: so far a shell with the same menu as the output window.
#pragma once

#include "ui_velkan2_unit.h"

#include <QMainWindow>

class TForm2 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    Ui::TForm2 ui;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();

    void Ausgabe1Click();
    void Programminfos1Click();
    void Programmhilfe1Click();
    void cBrenkel1Click();
};

// The input window of the running program; set while it exists.
extern TForm2 *Form2;
