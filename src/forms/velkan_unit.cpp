#include "forms/velkan_unit.h"

#include "port/port.h"
#include "toolkit/menu.h"
#include "toolkit/str_to_int.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>

TForm1 *Form1 = nullptr;

namespace {

constexpr QPoint kPosition{389, 162};

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    Form1 = this;
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(kPosition);

    const std::array timers{&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6, &Timer7};
    for (std::size_t i = 0; i < timers.size(); ++i)
        timers[i]->setObjectName(QStringLiteral("Timer%1").arg(i + 1));

    toolkit::checkMarksByHandlersOnly(ui.MainMenu1);
    ui.Ed_Eingabe->onChange.connect(this, &TForm1::Ed_EingabeChange);
    ui.Btn_Alles_an->onClick.connect(this, &TForm1::Btn_Alles_anClick);
    ui.Btn_Alles_aus->onClick.connect(this, &TForm1::Btn_Alles_ausClick);
    ui.RadioGroup2->onClick.connect(this, &TForm1::RadioGroup2Click);

    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The first digit typed replaces the "0".
    ui.Ed_Eingabe->setFocus(Qt::TabFocusReason);
    ui.Ed_Eingabe->selectAll();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    toolkit::guarded([this] { FormClose(); });
    event->accept();
    // The output window is the main window: closing it ends the program, also
    // when it is hidden and the input window closes it.
    QCoreApplication::quit();
}

void TForm1::FormCreate()
{
    PortOut(port::kDataRegister, 0);
    UpdatePortstatus();
    ui.Ausgabe1->setChecked(true);
}

void TForm1::FormClose() { PortOut(port::kDataRegister, 0); }

void TForm1::UpdatePortstatus()
{
    const unsigned byte = PortIn(port::kDataRegister) & 0xFFu;
    ui.Label1->setText(QString::number(byte));
}

void TForm1::Ed_EingabeChange()
{
    if (ui.Ed_Eingabe->text().isEmpty())
        ui.Ed_Eingabe->setText(QStringLiteral("0")); // runs this handler again, nested
    const int number = toolkit::StrToInt(ui.Ed_Eingabe->text());
    ui.ProgressBar1->setPosition(number);
    PortOut(port::kDataRegister, number);
    UpdatePortstatus();
}

void TForm1::Btn_Alles_anClick()
{
    PortOut(port::kDataRegister, 255);
    UpdatePortstatus();
}

void TForm1::Btn_Alles_ausClick()
{
    PortOut(port::kDataRegister, 0);
    UpdatePortstatus();
}

void TForm1::RadioGroup2Click()
{
    constexpr std::array<int, 8> kBits{1, 2, 4, 8, 16, 32, 64, 128};
    const int index = ui.RadioGroup2->itemIndex();
    if (index < 0 || index >= static_cast<int>(kBits.size()))
        return;
    ui.Ed_Eingabe->setText(toolkit::IntToStr(kBits[index]));
}
