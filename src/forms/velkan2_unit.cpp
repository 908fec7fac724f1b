// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The input window's handlers.
#include "forms/velkan2_unit.h"

#include "forms/recording_panel.h"
#include "toolkit/process/application.h"
#include "toolkit/exceptions/event.h"
#include "toolkit/widgets/focus_keeper.h"
#include "toolkit/widgets/kept_frame.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/widgets/window_placement.h"

#include <QCloseEvent>

namespace {

constexpr QPoint kPosition{471, 165};
// The outer size, frame included.
constexpr QSize kOuterSize{307, 310};
// Where the frame the user gave the window is kept.
const QString kFrameKey = QStringLiteral("Einlesefenster/Rahmen");

} // namespace

TForm2::TForm2(QWidget *parent) : QMainWindow(parent)
{
    ui.setupUi(this);
    place();
    new toolkit::FocusKeeper(*this);
    toolkit::checkMarksByHandlersOnly(ui.MainMenu1);
    // "Einlesen" has no command here: choosing it changes nothing.
    connect(ui.Ausgabe1, &QAction::triggered, this, &TForm2::Ausgabe1Click);
    connect(ui.Programminfos1, &QAction::triggered, this, &TForm2::Programminfos1Click);
    connect(ui.Programmhilfe1, &QAction::triggered, this, &TForm2::Programmhilfe1Click);
    connect(ui.cBrenkel1, &QAction::triggered, this, &TForm2::cBrenkel1Click);
    connect(ui.RecordingPanel1, &forms::RecordingPanel::dataLinesTurned, this, &TForm2::dataLinesInput);
    // An unsaved recording is offered for saving before the tool ends, however
    // the user closes it; without a user it is saved as the panel goes away.
    if (auto *application = qobject_cast<toolkit::Application *>(QCoreApplication::instance()))
        application->setEndQuestion([this] { return ui.RecordingPanel1->confirmEnd(); });
    FormCreate();
}

TForm2::~TForm2()
{
    if (auto *application = qobject_cast<toolkit::Application *>(QCoreApplication::instance()))
        application->setEndQuestion({});
}

// At the first start at its own place and size; from then on where the user
// left it, on the screen.
void TForm2::place()
{
    if (const std::optional<QRect> kept = toolkit::KeptFrame::restored(*this, kFrameKey)) {
        resize(kept->size());
        new toolkit::WindowPlacement(*this, kept->topLeft());
    } else {
        new toolkit::WindowPlacement(*this, kPosition, kOuterSize);
    }
    new toolkit::KeptFrame(*this, kFrameKey);
}

bool TForm2::recover(const QString &path, const recording::ScanProgress &progress)
{
    return ui.RecordingPanel1->recover(path, progress);
}

void TForm2::closeEvent(QCloseEvent *event)
{
    const auto *application = qobject_cast<toolkit::Application *>(QCoreApplication::instance());
    if (!(application && application->endingUnattended()) && !ui.RecordingPanel1->confirmEnd()) {
        event->ignore();
        return;
    }
    toolkit::guarded([this] { FormClose(); });
    event->accept();
}

// This window's own check mark stays on "Einlesen".
void TForm2::FormCreate() { ui.Eingabe1->setChecked(true); }

// Closing the input window closes the output window, which clears the port and,
// being the main window, ends the program.
void TForm2::FormClose() { emit closing(); }

void TForm2::Ausgabe1Click() { emit outputChosen(); }

// The input window's information boxes have no text yet.
void TForm2::Programminfos1Click() { toolkit::showInformation(QStringLiteral("Programminfos"), {}); }

void TForm2::Programmhilfe1Click() { toolkit::showInformation(QStringLiteral("Programmhife"), {}); }

void TForm2::cBrenkel1Click() { toolkit::showInformation(QStringLiteral("Copyright"), {}); }
