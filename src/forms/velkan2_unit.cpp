#include "forms/velkan2_unit.h"

#include "forms/velkan_unit.h"
#include "toolkit/event.h"
#include "toolkit/menu.h"

#include <QCloseEvent>

TForm2 *Form2 = nullptr;

namespace {

constexpr QPoint kPosition{471, 165};

} // namespace

TForm2::TForm2(QWidget *parent) : QMainWindow(parent)
{
    Form2 = this;
    ui.setupUi(this);
    move(kPosition);
    toolkit::checkMarksByHandlersOnly(ui.MainMenu1);
    FormCreate();
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::closeEvent(QCloseEvent *event)
{
    toolkit::guarded([this] { FormClose(); });
    event->accept();
}

void TForm2::FormCreate() { ui.Eingabe1->setChecked(true); }

// Closing the input window closes the output window, which clears the port and,
// being the main window, ends the program.
void TForm2::FormClose()
{
    if (Form1)
        Form1->close();
}
