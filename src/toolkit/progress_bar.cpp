// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/progress_bar.h"

#include <QPaintEvent>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cstdlib>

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
    const int clamped = std::clamp(position, minimum(), maximum());
    const bool changed = clamped != value();
    // QProgressBar::setValue repaints at once, in the middle of whatever step
    // set the value; held back, the repaint is asked for with update() and
    // comes with the window's next one, the step's other changes in it.
    const bool held = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setValue(clamped);
    setAttribute(Qt::WA_UpdatesDisabled, held);
    if (changed && chunkMoved())
        update();
    // QProgressBar repaints only once the value has moved a chunk's width
    // since its last repaint, so a bar left alone could show a value a dozen
    // behind; it is drawn once the value has stayed.
    // A hidden bar is drawn whole when it is shown.
    if (m_paintedValue != value() && isVisible())
        m_settle.start();
}

// QProgressBar's own rule for an immediate repaint: the value at either end,
// or moved more than a chunk's width since the bar was last drawn.
bool ProgressBar::chunkMoved() const
{
    if (value() == m_drawnValue)
        return false;
    if (value() == minimum() || value() == maximum())
        return true;
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const int chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
    const QRect groove = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
    const qint64 length = orientation() == Qt::Horizontal ? groove.width() : groove.height();
    const qint64 moved = std::abs(qint64(value()) - m_drawnValue);
    return moved * length > qint64(chunk) * (qint64(maximum()) - minimum());
}

void ProgressBar::paintEvent(QPaintEvent *event)
{
    QProgressBar::paintEvent(event);
    m_drawnValue = value();
    // A neighbour's repaint may draw only an edge of the bar.
    if (QRegion(rect()).subtracted(event->region()).isEmpty())
        m_paintedValue = value();
}

} // namespace toolkit
