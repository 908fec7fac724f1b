// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The output window's handlers and its information texts.
#include "forms/velkan_unit.h"

#include "forms/run_player.h"
#include "forms/runs.h"
#include "port/port.h"
#include "toolkit/widgets/focus_keeper.h"
#include "toolkit/widgets/light_palette.h"
#include "toolkit/paint/frame_pacer.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/conversion/str_to_int.h"
#include "toolkit/widgets/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QStyle>
#include <exception>
#include <functional>

namespace {

constexpr QPoint kPosition{389, 162};

// How often the status reads data lines that are inputs: often enough to
// follow a hand on a switch, seldom enough to cost nothing.
constexpr int kLinesInterval = 200;

constexpr std::array<int, 8> kBits{1, 2, 4, 8, 16, 32, 64, 128};

// The information texts, a carriage return breaking the line. They are kept
// word for word as the users know them, typos and old platform words included:
// do not correct them.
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
    ui.setupUi(this);
    keepLooks();
    m_statusColour = ui.Label1->palette().color(QPalette::WindowText);
    m_linesTimer.setObjectName(QStringLiteral("Timer_Portstatus"));
    m_linesTimer.setInterval(kLinesInterval);
    connect(&m_linesTimer, &QTimer::timeout, this, &TForm1::LinesTimer);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Sized now, before the window exists: a window created first and sized
    // then stands with its inside, not its frame, at the position.
    layout()->activate();
    // The position is the frame's; the size is the inside's.
    new toolkit::WindowPlacement(*this, kPosition);
    new toolkit::FocusKeeper(*this);
    ui.ScrollBar1->setPosition(forms::speed::kStartPosition);
    m_runs = std::make_unique<forms::RunPlayer>(*ui.Ed_Eingabe, *ui.Btn_abbrechen,
                                                [this] { UpdatePortstatus(); }, this);
    toolkit::FramePacer::attach(this);

    toolkit::checkMarksByHandlersOnly(ui.MainMenu1);
    ui.Ed_Eingabe->onChange.connect(this, &TForm1::Ed_EingabeChange);
    ui.Btn_Alles_an->onClick.connect(this, &TForm1::Btn_Alles_anClick);
    ui.Btn_Alles_aus->onClick.connect(this, &TForm1::Btn_Alles_ausClick);
    ui.RadioGroup2->onClick.connect(this, &TForm1::RadioGroup2Click);
    ui.Btn_Stop->onClick.connect(this, &TForm1::Btn_StopClick);
    ui.Btn_weiter->onClick.connect(this, &TForm1::Btn_weiterClick);
    ui.ScrollBar1->onChange.connect(this, &TForm1::ScrollBar1Change);
    ui.ScrollBar1->onKeyPress.connect(this, &TForm1::ScrollBar1KeyPress);
    // A run's start and its cancel write the port: a port fault there ends the run.
    ui.RadioGroup1->onClick.connect([this] { m_runs->endOnPortFault([this] { RadioGroup1Click(); }); });
    ui.Btn_abbrechen->onClick.connect([this] { m_runs->endOnPortFault([this] { Btn_abbrechenClick(); }); });

    connect(ui.Eingabe1, &QAction::triggered, this, &TForm1::Eingabe1Click);
    connect(ui.Ausgabe1, &QAction::triggered, this, &TForm1::Ausgabe1Click);
    connect(ui.Programminfos1, &QAction::triggered, this, &TForm1::Programminfos1Click);
    connect(ui.Programmhilfe1, &QAction::triggered, this, &TForm1::Programmhilfe1Click);
    connect(ui.cBrenkel1, &QAction::triggered, this, &TForm1::cBrenkel1Click);

    // A port that fails at once is reported; the window still opens.
    toolkit::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

// The window is laid out to the pixel, left to right, black on silver, in one
// style: -reverse, -style and a dark desktop change the input window and the
// boxes only. Every control takes the light palette for each
// colour the desktop gave it, so its text colour comes with its background;
// the colours the form sets (the silver, the field's red, the status's green)
// stay. Each control gets its palette itself: a desktop theme gives labels,
// buttons and fields palettes of their own, which a parent's would not reach.
// The menus keep the style that draws their marks.
void TForm1::keepLooks()
{
    setLayoutDirection(Qt::LeftToRight);
    QStyle *fixed = toolkit::PictureStyle::fixed();
    if (!fixed)
        return;
    const QPalette light = toolkit::lightPalette();
    const QStyle *shared = QApplication::style();
    QList<QWidget *> controls = findChildren<QWidget *>();
    controls.prepend(this);
    for (QWidget *control : controls) {
        if (control->style() == shared)
            control->setStyle(fixed);
        const QPalette desktop = QApplication::palette(control);
        QPalette kept = control->palette();
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = QPalette::ColorGroup(group);
                const auto r = QPalette::ColorRole(role);
                if (kept.brush(g, r) == desktop.brush(g, r))
                    kept.setBrush(g, r, light.brush(g, r));
            }
        control->setPalette(kept);
    }
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // What the lines carried while the window was hidden.
    if (m_dataLinesInput)
        LinesTimer();
    followLines();
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The first digit typed replaces the "0".
    ui.Ed_Eingabe->setFocus(Qt::TabFocusReason);
    ui.Ed_Eingabe->selectAll();
}

void TForm1::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    followLines();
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

// A port that fails here does not skip the later steps: the check mark is set
// and the status shows what can still be read. The first fault is passed on.
void TForm1::FormCreate()
{
    std::exception_ptr fault;
    const auto step = [&fault](const std::function<void()> &work) {
        try {
            work();
        } catch (const port::PortError &) {
            if (!fault)
                fault = std::current_exception();
        }
    };
    step([] { PortOut(port::kDataRegister, 0); });
    step([this] { UpdatePortstatus(); });
    ui.Ausgabe1->setChecked(true);
    if (fault)
        std::rethrow_exception(fault);
}

// Every timer stops before the closing 0, so that no tick, not even one due in
// the same pass of the event loop, writes after it.
void TForm1::FormClose()
{
    m_runs->cancel();
    PortOut(port::kDataRegister, 0);
}

// --- the value and the port status ---

void TForm1::UpdatePortstatus()
{
    const unsigned byte = PortIn(port::kDataRegister) & 0xFFu;
    ui.Label1->setText(QString::number(byte));
}

void TForm1::setPortName(const QString &name)
{
    m_portName = name;
    showPortTip();
}

// The input window turned the data lines to inputs or back: "Portstatus"
// says so in its tooltip, shows the byte in blue and reads it anew, since the
// lines, not the register, are what it shows now; no control moves.
void TForm1::setDataLinesInput(bool input)
{
    m_dataLinesInput = input;
    showPortTip();
    QPalette colours = ui.Label1->palette();
    colours.setColor(QPalette::WindowText, input ? QColor(0x00, 0x00, 0xb0) : m_statusColour);
    ui.Label1->setPalette(colours);
    toolkit::guarded([this] { UpdatePortstatus(); });
    followLines();
}

// Lines that are inputs change without a write: while they are and the
// window is shown, the status reads them on a light timer.
void TForm1::followLines()
{
    if (!m_dataLinesInput || !isVisible())
        m_linesTimer.stop();
    else if (!m_linesTimer.isActive())
        m_linesTimer.start();
}

// A port that fails is reported once: the timer stops before the box opens.
void TForm1::LinesTimer()
{
    toolkit::guarded([this] {
        try {
            UpdatePortstatus();
        } catch (...) {
            m_linesTimer.stop();
            throw;
        }
    });
}

void TForm1::showPortTip()
{
    QString tip = QStringLiteral("Port: ") + m_portName;
    if (m_dataLinesInput)
        tip += QStringLiteral("\nDie Datenleitungen sind Eingänge: der Portstatus zeigt das Byte auf den "
                              "Leitungen; was hier ausgegeben wird, wartet im Register, bis sie wieder "
                              "Ausgänge sind.");
    for (QWidget *part : std::initializer_list<QWidget *>{ui.Bevel1, ui.Label5, ui.Label1, ui.Label2})
        part->setToolTip(tip);
}

void TForm1::Ed_EingabeChange()
{
    if (ui.Ed_Eingabe->text().isEmpty())
        setField(0); // runs this handler again, nested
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

void TForm1::setField(int number) { ui.Ed_Eingabe->assign(toolkit::IntToStr(number)); }

// --- the runs ---

void TForm1::RadioGroup1Click()
{
    const auto run = forms::runAt(ui.RadioGroup1->itemIndex());
    if (!run)
        return;
    m_runs->start(*run);
    setField(1);
    showRunning(true);
}

void TForm1::Btn_StopClick()
{
    ui.Btn_weiter->show();
    ui.Btn_Stop->hide();
    if (const auto run = forms::runAt(ui.RadioGroup1->itemIndex()))
        m_runs->pause(*run);
}

void TForm1::Btn_weiterClick()
{
    ui.Btn_weiter->hide();
    ui.Btn_Stop->show();
    m_runs->resume();
}

void TForm1::Btn_abbrechenClick()
{
    m_runs->cancel();
    setField(0);
    showRunning(false);
}

// While a run goes, the value controls and both groups are locked and the run's
// controls shown. Back at rest, the speed bar returns to its start position,
// which gives every timer the start interval unless the bar stands there already.
void TForm1::showRunning(bool running)
{
    for (QWidget *value : std::initializer_list<QWidget *>{ui.Btn_Alles_an, ui.Btn_Alles_aus, ui.Ed_Eingabe})
        value->setEnabled(!running);
    ui.Btn_Stop->setVisible(running);
    ui.Btn_weiter->hide();
    for (QWidget *control : std::initializer_list<QWidget *>{ui.Btn_abbrechen, ui.ScrollBar1, ui.Label3, ui.Label4})
        control->setVisible(running);
    ui.RadioGroup1->setEnabled(!running);
    if (!running) {
        ui.RadioGroup1->setItemIndex(-1);
        ui.ScrollBar1->setPosition(forms::speed::kStartPosition);
        ui.ProgressBar1->setPosition(0);
    }
    ui.RadioGroup2->setEnabled(!running);
}

// --- the speed ---

void TForm1::ScrollBar1Change()
{
    if (const auto interval = forms::speed::intervalAt(ui.ScrollBar1->position()))
        m_runs->setInterval(*interval);
}

// "A" switches the counting runs to the fast step; the bar stays where it is.
void TForm1::ScrollBar1KeyPress(QChar key)
{
    if (key == u'A')
        m_runs->setFastInterval();
}

// --- the menu ---

void TForm1::setViewChecks(bool inputShown)
{
    ui.Eingabe1->setChecked(inputShown);
    ui.Ausgabe1->setChecked(!inputShown);
}

void TForm1::Eingabe1Click() { emit inputChosen(); }

void TForm1::Ausgabe1Click() { emit outputChosen(); }

void TForm1::Programminfos1Click() { toolkit::showInformation(QStringLiteral("Dokumentation"), kDocumentation); }

void TForm1::Programmhilfe1Click() { toolkit::showInformation(QStringLiteral("Programmhife"), kHelp); }

void TForm1::cBrenkel1Click() { toolkit::showInformation(QStringLiteral("Copyright"), kAuthor); }
