#include "forms/velkan_unit.h"

#include "forms/velkan2_unit.h"
#include "port/port.h"
#include "toolkit/menu.h"
#include "toolkit/message_box.h"
#include "toolkit/random.h"
#include "toolkit/str_to_int.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>

TForm1 *Form1 = nullptr;

namespace {

constexpr QPoint kPosition{389, 162};

constexpr std::array<int, 8> kBits{1, 2, 4, 8, 16, 32, 64, 128};

// Step interval in ms for each position of the speed bar, 1 (slow) to 11 (fast).
constexpr std::array<int, 11> kSpeeds{2000, 1500, 1350, 1000, 780, 600, 370, 280, 190, 100, 40};
constexpr int kStartPosition = 6;
constexpr int kStartInterval = 600;
constexpr int kFastInterval = 5;

// The items of "Durchläufe".
enum Run { Up = 0, UpDown = 1, EndlessUp = 2, EndlessUpDown = 3, Random = 4 };

const QString kFinishedCaption = QStringLiteral("Fehler 8)");

// The information texts; a carriage return breaks the line.
const QString kDocumentation = QStringLiteral(
    "Das Programm \"Velkan\" (Parallelport Input/Output) dient\r"
    "zum Ausgeben eines Bytes über LPT. Gleichzeitig\r"
    "wird der Port ausgelsen und der Status an das Programm\r"
    "übergeben. Das Ausgeben kann durch die Eingabe einer Dezimalen \r"
    "Zahl, durch ein Spin-Feld, durch anklicken der einzelnen Lampen\r"
    "und durch diverse Durchläufe sattfinden.\r"
    "\r"
    "Das Einlesen soll ein Byte aus dem LPT in eine Exel-\r"
    "Tabelle schreiben siehe dazu Programmhilfe.\r"
    "\r"
    "Der Parallelport wird duch die IO.dll angesteuert\r"
    "diese wird vor starten der Programms in dden system32 ordner von\r"
    "Windows kopiert.\r"
    "\r"
    "Es ist Kompatibel:\r"
    "zu Windows 95/98/ME/2000/NT und XP.");
const QString kHelp = QStringLiteral(
    "Einlsen: Das Einlesen ist noch in Arbei. Die grobe vorstellung ist,\r"
    "das ein Byte in ein Exeltabelle eingelesen wird die man zuvor\r"
    "erstellt oder die von dem Programm selbst erstell wird. ");
const QString kAuthor = QStringLiteral("Velkan stammt von den Velkan-Entwicklern.");

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    Form1 = this;
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(kPosition);

    const auto all = timers();
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->setObjectName(QStringLiteral("Timer%1").arg(i + 1));

    toolkit::checkMarksByHandlersOnly(ui.MainMenu1);
    ui.Ed_Eingabe->onChange.connect(this, &TForm1::Ed_EingabeChange);
    ui.Btn_Alles_an->onClick.connect(this, &TForm1::Btn_Alles_anClick);
    ui.Btn_Alles_aus->onClick.connect(this, &TForm1::Btn_Alles_ausClick);
    ui.RadioGroup2->onClick.connect(this, &TForm1::RadioGroup2Click);
    ui.Btn_Stop->onClick.connect(this, &TForm1::Btn_StopClick);
    ui.Btn_weiter->onClick.connect(this, &TForm1::Btn_weiterClick);
    ui.Btn_abbrechen->onClick.connect(this, &TForm1::Btn_abbrechenClick);
    ui.ScrollBar1->onChange.connect(this, &TForm1::ScrollBar1Change);
    ui.ScrollBar1->onKeyPress.connect(this, &TForm1::ScrollBar1KeyPress);
    // A run's start and steps write the port: a port fault there ends the run.
    ui.RadioGroup1->onClick.connect([this] { stopRunOnPortFault(&TForm1::RadioGroup1Click); });
    const std::array<std::pair<toolkit::Timer *, void (TForm1::*)()>, 7> ticks{{
        {&Timer1, &TForm1::Timer1Timer},
        {&Timer2, &TForm1::Timer2Timer},
        {&Timer3, &TForm1::Timer3Timer},
        {&Timer4, &TForm1::Timer4Timer},
        {&Timer5, &TForm1::Timer5Timer},
        {&Timer6, &TForm1::Timer6Timer},
        {&Timer7, &TForm1::Timer7Timer},
    }};
    for (const auto &[timer, tick] : ticks)
        timer->onTimer.connect([this, tick] { stopRunOnPortFault(tick); });

    connect(ui.Eingabe1, &QAction::triggered, this, &TForm1::Eingabe1Click);
    connect(ui.Ausgabe1, &QAction::triggered, this, &TForm1::Ausgabe1Click);
    connect(ui.Programminfos1, &QAction::triggered, this, &TForm1::Programminfos1Click);
    connect(ui.Programmhilfe1, &QAction::triggered, this, &TForm1::Programmhilfe1Click);
    connect(ui.cBrenkel1, &QAction::triggered, this, &TForm1::cBrenkel1Click);

    // A port that fails at once is reported; the window still opens.
    toolkit::guarded([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

std::array<toolkit::Timer *, 7> TForm1::timers()
{
    return {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6, &Timer7};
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

// --- start and close ---

void TForm1::FormCreate()
{
    PortOut(port::kDataRegister, 0);
    UpdatePortstatus();
    ui.Ausgabe1->setChecked(true);
}

void TForm1::FormClose() { PortOut(port::kDataRegister, 0); }

// --- the value and the port status ---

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
    const int index = ui.RadioGroup2->itemIndex();
    if (index < 0 || index >= static_cast<int>(kBits.size()))
        return;
    setField(kBits[index]);
}

int TForm1::fieldNumber() const { return toolkit::StrToInt(ui.Ed_Eingabe->text()); }

void TForm1::setField(int number) { ui.Ed_Eingabe->setText(toolkit::IntToStr(number)); }

// --- the runs ---

void TForm1::RadioGroup1Click()
{
    switch (ui.RadioGroup1->itemIndex()) {
    case Up:
        Timer1.setEnabled(true);
        Timer1.setInterval(kStartInterval);
        break;
    case UpDown:
        Timer2.setEnabled(true);
        Timer2.setInterval(kStartInterval);
        Timer5.setInterval(kStartInterval);
        break;
    case EndlessUp:
        Timer3.setEnabled(true);
        Timer3.setInterval(kStartInterval);
        break;
    case EndlessUpDown:
        // Both phases start at the speed the bar shows, whatever an earlier
        // run left in the down phase's timer.
        Timer4.setEnabled(true);
        Timer4.setInterval(kStartInterval);
        Timer6.setInterval(kStartInterval);
        break;
    case Random:
        Timer7.setEnabled(true);
        Timer7.setInterval(kStartInterval);
        break;
    default:
        return;
    }
    m_pausedPhase = nullptr;
    ui.Ed_Eingabe->setText(QStringLiteral("1"));
    ui.Btn_Alles_an->setEnabled(false);
    ui.Btn_Alles_aus->setEnabled(false);
    ui.Ed_Eingabe->setEnabled(false);
    ui.Btn_Stop->show();
    ui.Btn_abbrechen->show();
    ui.ScrollBar1->show();
    ui.Label3->show();
    ui.Label4->show();
    ui.RadioGroup1->setEnabled(false);
    ui.RadioGroup2->setEnabled(false);
}

void TForm1::Btn_StopClick()
{
    ui.Btn_weiter->show();
    ui.Btn_Stop->hide();
    // Remember the phase that was running, so that "Weiter" goes on with it.
    auto halt = [this](std::initializer_list<toolkit::Timer *> phases) {
        for (toolkit::Timer *phase : phases)
            if (phase->enabled())
                m_pausedPhase = phase;
        for (toolkit::Timer *phase : phases)
            phase->setEnabled(false);
    };
    switch (ui.RadioGroup1->itemIndex()) {
    case Up:
        halt({&Timer1});
        break;
    case UpDown:
        halt({&Timer2, &Timer5});
        break;
    case EndlessUp:
        halt({&Timer3});
        break;
    case EndlessUpDown:
        halt({&Timer4, &Timer6});
        break;
    case Random:
        halt({&Timer7});
        break;
    default:
        break;
    }
}

void TForm1::Btn_weiterClick()
{
    ui.Btn_weiter->hide();
    ui.Btn_Stop->show();
    if (m_pausedPhase)
        m_pausedPhase->setEnabled(true);
    m_pausedPhase = nullptr;
}

void TForm1::Btn_abbrechenClick()
{
    for (toolkit::Timer *timer : timers())
        timer->setEnabled(false);
    m_pausedPhase = nullptr;
    try {
        ui.Ed_Eingabe->setText(QStringLiteral("0"));
    } catch (const port::PortError &) {
        // The run ends all the same; the fault is shown.
        restoreIdle();
        throw;
    }
    restoreIdle();
}

void TForm1::restoreIdle()
{
    ui.Btn_Alles_an->setEnabled(true);
    ui.Btn_Alles_aus->setEnabled(true);
    ui.Ed_Eingabe->setEnabled(true);
    ui.Btn_Stop->hide();
    ui.Btn_weiter->hide();
    ui.Btn_abbrechen->hide();
    ui.ScrollBar1->hide();
    ui.Label3->hide();
    ui.Label4->hide();
    ui.RadioGroup1->setEnabled(true);
    ui.RadioGroup1->setItemIndex(-1);
    ui.ScrollBar1->setPosition(kStartPosition);
    ui.ProgressBar1->setPosition(0);
    ui.RadioGroup2->setEnabled(true);
}

void TForm1::stopRunOnPortFault(void (TForm1::*step)())
{
    try {
        (this->*step)();
    } catch (const port::PortError &) {
        try {
            Btn_abbrechenClick();
        } catch (const port::PortError &) {
            // Only the first fault is shown.
        }
        throw;
    }
}

// "Rauf ": up to 255 once.
void TForm1::Timer1Timer()
{
    const int next = fieldNumber() + 1;
    setField(next);
    if (next == 255) {
        Timer1.setEnabled(false);
        ui.Ed_Eingabe->setText(QStringLiteral("0"));
        toolkit::showInformation(kFinishedCaption, QStringLiteral("Durchlauf abgeschlossen"));
        ui.Btn_abbrechen->performClick();
    }
}

// "Rauf/Runter", up phase.
void TForm1::Timer2Timer()
{
    const int next = fieldNumber() + 1;
    setField(next);
    if (next > 254) {
        Timer2.setEnabled(false);
        Timer5.setEnabled(true);
    }
}

// "Endlos Rauf": up, and from 256 back to 0.
void TForm1::Timer3Timer()
{
    const int next = fieldNumber() + 1;
    setField(next);
    if (next > 255)
        ui.Ed_Eingabe->setText(QStringLiteral("0"));
}

// "Endlos Rauf/Runter", up phase.
void TForm1::Timer4Timer()
{
    const int next = fieldNumber() + 1;
    setField(next);
    if (next > 254) {
        Timer4.setEnabled(false);
        Timer6.setEnabled(true);
    }
}

// "Rauf/Runter", down phase, ending at 0.
void TForm1::Timer5Timer()
{
    const int next = fieldNumber() - 1;
    setField(next);
    if (next <= 0) {
        Timer2.setEnabled(false);
        Timer5.setEnabled(false);
        toolkit::showInformation(kFinishedCaption, QStringLiteral("Durchlaufabgeschlossen"));
        ui.Btn_abbrechen->performClick();
    }
}

// "Endlos Rauf/Runter", down phase, turning at 0.
void TForm1::Timer6Timer()
{
    const int next = fieldNumber() - 1;
    setField(next);
    if (next <= 0) {
        Timer4.setEnabled(true);
        Timer6.setEnabled(false);
    }
}

// "Zufall": a value from 0 to 254 straight to the port, then through the field.
void TForm1::Timer7Timer()
{
    toolkit::Randomize();
    const int value = toolkit::Random(255);
    PortOut(port::kDataRegister, value);
    UpdatePortstatus();
    setField(value);
}

// --- the speed ---

void TForm1::ScrollBar1Change()
{
    const int position = ui.ScrollBar1->position();
    if (position < 1 || position > static_cast<int>(kSpeeds.size()))
        return;
    for (toolkit::Timer *timer : timers())
        timer->setInterval(kSpeeds[position - 1]);
}

// "A" switches the counting runs to 5 ms steps; the bar stays where it is.
void TForm1::ScrollBar1KeyPress(QChar key)
{
    if (key != u'A')
        return;
    for (toolkit::Timer *timer : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer6})
        timer->setInterval(kFastInterval);
}

// --- the menu ---

void TForm1::Eingabe1Click()
{
    ui.Eingabe1->setChecked(true);
    ui.Ausgabe1->setChecked(false);
    hide();
    Form2->show();
}

void TForm1::Ausgabe1Click()
{
    ui.Eingabe1->setChecked(false);
    ui.Ausgabe1->setChecked(true);
    Form2->hide();
    show();
}

void TForm1::Programminfos1Click() { toolkit::showInformation(QStringLiteral("Dokumentation"), kDocumentation); }

void TForm1::Programmhilfe1Click() { toolkit::showInformation(QStringLiteral("Programmhife"), kHelp); }

void TForm1::cBrenkel1Click() { toolkit::showInformation(QStringLiteral("Copyright"), kAuthor); }
