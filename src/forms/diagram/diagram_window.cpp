// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/diagram/diagram_window.h"

#include "toolkit/widgets/kept_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace forms {

namespace {

// The window's texts.
const QString kTitle = QStringLiteral("Diagramm");
const QString kFit = QStringLiteral("All&es");
const QString kHint = QStringLiteral("Strg+Rad, +/−: Zoom · Rad: Spuren · Ziehen, ←/→: Verschieben · "
                                     "rechts Ziehen: Bereich · Klick, Umschalt+Klick: Marken · "
                                     "Strg+←/→: Flanken · Pos1/Ende");
// Where the frame the user gave the window is kept.
const QString kFrameKey = QStringLiteral("Diagrammfenster/Rahmen");

} // namespace

DiagramWindow::DiagramWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_diagram(new TimingDiagram(this)), m_buttons(new QHBoxLayout)
{
    setObjectName(QStringLiteral("Diagrammfenster"));
    setWindowTitle(kTitle);
    m_diagram->setObjectName(QStringLiteral("Diagramm"));
    auto *fit = new QPushButton(kFit, this);
    fit->setObjectName(QStringLiteral("Btn_Alles"));
    auto *hint = new QLabel(kHint, this);
    hint->setObjectName(QStringLiteral("Label_Tasten"));
    // On a narrow window the hint takes two lines rather than the window's width.
    hint->setWordWrap(true);
    // The window's layout, in this one place.
    m_buttons->addWidget(fit);
    m_buttons->addWidget(hint, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_diagram, 1);
    layout->addLayout(m_buttons);
    connect(fit, &QPushButton::clicked, m_diagram, &TimingDiagram::fitAll);
    new toolkit::KeptFrame(*this, kFrameKey);
}

void DiagramWindow::addButton(QAbstractButton *button) { m_buttons->insertWidget(m_buttons->count() - 1, button); }

void DiagramWindow::open(const recording::SampleSource &source, const recording::WriteLog *writes,
                         const recording::GapList *gaps)
{
    m_diagram->setSource(source);
    if (writes)
        m_diagram->setWriteLog(*writes);
    if (gaps)
        m_diagram->setGaps(*gaps);
    if (!m_placed)
        place();
    show();
    raise();
    activateWindow();
    m_diagram->setFocus();
}

// At the size and place kept from the last time, or at two thirds of the
// screen's free area, taller where that lets all lanes fit.
void DiagramWindow::place()
{
    m_placed = true;
    const QScreen *display = screen();
    if (!display)
        return;
    QSize wanted = display->availableGeometry().size() * 2 / 3;
    wanted.setHeight(std::max(wanted.height(), sizeHint().height()));
    toolkit::KeptFrame::restore(*this, kFrameKey, wanted);
}

} // namespace forms
