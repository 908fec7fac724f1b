// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/progress_bar.h"

#include <QEvent>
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
bool ProgressBar::chunkMoved()
{
    if (value() == m_drawnValue)
        return false;
    if (value() == minimum() || value() == maximum())
        return true;
    const Chunk &known = chunk();
    const qint64 moved = std::abs(qint64(value()) - m_drawnValue);
    return moved * known.grooveLength > qint64(known.width) * (qint64(maximum()) - minimum());
}

// The size is compared rather than dropped in resizeEvent: a hidden bar is
// resized without one until it is shown.
const ProgressBar::Chunk &ProgressBar::chunk()
{
    if (m_chunkKnown && m_chunk.size == size() && m_chunk.orientation == orientation())
        return m_chunk;
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const QRect groove = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
    m_chunk.size = size();
    m_chunk.orientation = orientation();
    m_chunk.width = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
    m_chunk.grooveLength = orientation() == Qt::Horizontal ? groove.width() : groove.height();
    m_chunkKnown = true;
    return m_chunk;
}

void ProgressBar::paintEvent(QPaintEvent *event)
{
    QProgressBar::paintEvent(event);
    m_drawnValue = value();
    // A neighbour's repaint may draw only an edge of the bar.
    if (QRegion(rect()).subtracted(event->region()).isEmpty())
        m_paintedValue = value();
}

void ProgressBar::changeEvent(QEvent *event)
{
    QProgressBar::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_chunkKnown = false;
}

} // namespace toolkit
