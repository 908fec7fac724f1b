// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/progress_bar.h"

#include <QPaintEvent>

#include <algorithm>

namespace toolkit {

namespace {

// How long a value stays before the bar is drawn with it: longer than the
// steps of a fast run, so that a run draws by QProgressBar's own rule.
constexpr int kSettleMs = 100;

} // namespace

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_paintedValue != value())
            update();
    });
}

void ProgressBar::setPosition(int position)
{
    setValue(std::clamp(position, minimum(), maximum()));
    // QProgressBar repaints only once the value has moved a chunk's width
    // since its last repaint, so a bar left alone could show a value a dozen
    // behind; it is drawn once the value has stayed.
    // A hidden bar is drawn whole when it is shown.
    if (m_paintedValue != value() && isVisible())
        m_settle.start();
}

void ProgressBar::paintEvent(QPaintEvent *event)
{
    QProgressBar::paintEvent(event);
    // A neighbour's repaint may draw only an edge of the bar.
    if (QRegion(rect()).subtracted(event->region()).isEmpty())
        m_paintedValue = value();
}

} // namespace toolkit
