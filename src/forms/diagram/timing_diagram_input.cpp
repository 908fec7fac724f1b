// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram's input: the wheel, the keys, the mouse, the markers and
// the jumps from edge to edge.
#include "forms/diagram/timing_diagram.h"

#include "forms/diagram/time_axis.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace forms {

using diagram::Lane;
using diagram::LaneKind;

namespace {

// One notch of the wheel or one + / - zooms by this factor.
constexpr double kZoomStep = 1.25;
// An arrow key moves the view by this share of its width.
constexpr double kScrollShare = 0.125;
// A press and release closer than this is a click, not a drag.
constexpr int kClickReach = 3;

} // namespace

void TimingDiagram::wheelEvent(QWheelEvent *event)
{
    // The keys work after a zoom by the wheel without another click.
    setFocus(Qt::MouseFocusReason);
    const QPoint steps = event->angleDelta();
    // The wheel zooms when Ctrl is held or when the lanes' bar is hidden because every lane fits;
    // otherwise vertical steps scroll the lanes.
    const bool zooms = (event->modifiers() & Qt::ControlModifier) || !m_lanesBar->isVisible();
    if (steps.y() != 0 && zooms) {
        // Each notch is 120 units, so one notch forward gives 1.25^-1 = 0.8, the same factor as +.
        // The anchor is the mouse's x, measured from the plot's left edge.
        m_view.zoom(std::pow(kZoomStep, -steps.y() / 120.0), event->position().x() - namesWidth());
        viewChanged();
    } else if (steps.y() != 0) {
        // One notch forward (120) moves the lanes up by one lane height, since the step is whole
        // notches times laneHeight().
        m_lanesBar->setValue(m_lanesBar->value() - steps.y() / 120 * laneHeight());
    } else if (steps.x() != 0) {
        // A horizontal notch moves the view by an eighth of the plot's width.
        m_view.scrollBy(-steps.x() / 120.0 * kScrollShare * plotWidth());
        viewChanged();
    }
    event->accept();
}

void TimingDiagram::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Taken once before the switch; the zoom keys and the marker keys 1 and 2 both work at this x.
    const double anchor = zoomAnchorX();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: m_view.zoom(1 / kZoomStep, anchor - namesWidth()); break;
    case Qt::Key_Minus: m_view.zoom(kZoomStep, anchor - namesWidth()); break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (control)
            jumpToEdge(event->key() == Qt::Key_Right);
        else
            m_view.scrollBy((event->key() == Qt::Key_Right ? 1 : -1) * kScrollShare * plotWidth());
        break;
    // Home puts time 0 at the left edge and keeps the current scale; End does the same with
    // m_view.endUs().
    case Qt::Key_Home: m_view.set(0, m_view.usPerPixel()); break;
    case Qt::Key_End: m_view.set(m_view.endUs(), m_view.usPerPixel()); break;
    case Qt::Key_Up: moveFocusLane(-1); break;
    case Qt::Key_Down: moveFocusLane(1); break;
    case Qt::Key_1:
    case Qt::Key_2: setMarker(event->key() == Qt::Key_1 ? 0 : 1, usAt(anchor)); break;
    case Qt::Key_Delete:
    case Qt::Key_Escape: m_markers = {}; break;
    // Keys not handled here go to QWidget and return before viewChanged.
    default: QWidget::keyPressEvent(event); return;
    }
    // Every handled key ends here, so even marker and focus-lane keys redraw the whole diagram.
    viewChanged();
    event->accept();
}

void TimingDiagram::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A right press in the plot starts a zoom band. In the names' column it goes on to QWidget, so
    // the lane menu can open there.
    if (event->button() == Qt::RightButton && at.x() >= namesWidth()) {
        m_zoomFrom = at.x();
        m_zoomTo = at.x();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (const std::optional<int> lane = laneAt(at.y()))
        m_focusLane = *lane;
    // The press point and the view's left time are kept, so each move is worked out from the start
    // rather than added step by step.
    m_dragFrom = at;
    m_dragFromUs = m_view.fromUs();
    m_dragMoved = false;
}

void TimingDiagram::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    if (m_zoomFrom) {
        m_zoomTo = std::clamp(x, namesWidth(), namesWidth() + plotWidth());
        update();
    } else if (m_dragFrom) {
        // Only horizontal travel counts. Once it reaches 3 px the press stays a drag until
        // release, even if the mouse comes back.
        if (std::abs(x - m_dragFrom->x()) >= kClickReach && !m_dragMoved) {
            m_dragMoved = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragMoved) {
            // Dragged 50 px right at 2 µs per pixel, the left edge becomes the start minus 100 µs,
            // so the picture follows the hand.
            m_view.set(m_dragFromUs - (x - m_dragFrom->x()) * m_view.usPerPixel(), m_view.usPerPixel());
            viewChanged();
            return;
        }
    }
    // The cursor shows only over the plot's columns and is removed over the names.
    updateCursor(x >= namesWidth() && x < namesWidth() + plotWidth() ? std::optional(x) : std::nullopt);
}

void TimingDiagram::mouseReleaseEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::RightButton && m_zoomFrom) {
        const int from = *m_zoomFrom;
        m_zoomFrom.reset();
        // A band under 3 px zooms nothing. viewChanged still runs so the band's shading is drawn
        // away.
        if (std::abs(x - from) >= kClickReach)
            m_view.show(usAt(from), usAt(std::clamp(x, namesWidth(), namesWidth() + plotWidth())));
        viewChanged();
        return;
    }
    if (event->button() == Qt::LeftButton && m_dragFrom) {
        // A click in the lanes sets a marker; Shift the second one.
        if (!m_dragMoved && x >= namesWidth())
            setMarker(event->modifiers() & Qt::ShiftModifier ? 1 : 0, usAt(x));
        m_dragFrom.reset();
        setCursor(Qt::CrossCursor);
    }
    QWidget::mouseReleaseEvent(event);
}

void TimingDiagram::leaveEvent(QEvent *event)
{
    updateCursor(std::nullopt);
    QWidget::leaveEvent(event);
}

void TimingDiagram::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus frame and the highlighted lane name depend on hasFocus(), so both focus changes
    // repaint.
    update();
}

void TimingDiagram::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// The names' column offers every lane of the recording to hide or show.
void TimingDiagram::contextMenuEvent(QContextMenuEvent *event)
{
    // In the plot the right button belongs to the zoom band, so no menu is shown there.
    if (event->pos().x() >= namesWidth()) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("Menue_Spuren"));
    for (const QString &name : allLaneNames()) {
        QAction *action = menu.addAction(name);
        action->setCheckable(true);
        action->setChecked(!m_hiddenLanes.contains(name));
        // The name is captured by value; menu.exec blocks until the menu closes, and each toggle
        // shows or hides its lane at once.
        connect(action, &QAction::toggled, this, [this, name](bool shown) { setLaneShown(name, shown); });
    }
    menu.exec(event->globalPos());
}

// --- markers and edges ---

void TimingDiagram::setMarker(int marker, double us)
{
    // std::max keeps the upper bound at 0 or above, since std::clamp needs its bounds in order
    // when endUs is negative.
    m_markers.at(std::size_t(marker)) = std::clamp(us, 0.0, std::max(0.0, m_view.endUs()));
    // The marker set last is the one that Ctrl+← and Ctrl+→ move.
    m_activeMarker = marker;
    update();
}

QString TimingDiagram::measurement() const
{
    if (!m_markers[0] || !m_markers[1])
        return {};
    // Marker 2 minus marker 1, so the stretch is negative when marker 2 stands left of marker 1.
    return diagram::measurementText(*m_markers[1] - *m_markers[0], m_view.usPerPixel());
}

std::optional<int> TimingDiagram::laneAt(int y) const
{
    if (!lanesArea().contains(QPoint(0, y)))
        return std::nullopt;
    // laneTop(0) moves with the lanes' scrolling. With laneTop(0) = 20 and a lane height of 20, y
    // = 65 gives lane 2.
    const int lane = (y - laneTop(0)) / laneHeight();
    return lane >= 0 && lane < int(m_lanes.size()) ? std::optional(lane) : std::nullopt;
}

void TimingDiagram::moveFocusLane(int by)
{
    if (m_lanes.empty())
        return;
    m_focusLane = std::clamp(m_focusLane + by, 0, int(m_lanes.size()) - 1);
    // The lane with the focus stays in sight.
    const QRect lanes = lanesArea();
    const int top = laneTop(m_focusLane);
    // A lane above the area scrolls the lanes down by the distance it is hidden; one below scrolls
    // them up just enough to show its bottom.
    if (top < lanes.top())
        m_lanesBar->setValue(m_lanesBar->value() - (lanes.top() - top));
    else if (top + laneHeight() > lanes.bottom())
        m_lanesBar->setValue(m_lanesBar->value() + top + laneHeight() - lanes.bottom());
}

void TimingDiagram::jumpToEdge(bool forward)
{
    // Key events carry no position, so the mouse is read from the global cursor. A hovered lane
    // wins over the lane with the focus.
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    const std::optional<int> hovered = rect().contains(mouse) ? laneAt(mouse.y()) : std::nullopt;
    const int index = hovered.value_or(m_focusLane);
    if (index < 0 || index >= int(m_lanes.size()))
        return;
    const std::optional<double> &marker = m_markers.at(std::size_t(m_activeMarker));
    // Without the active marker, the search starts at the time under the zoom anchor.
    const double from = marker ? *marker : usAt(zoomAnchorX());
    const std::optional<double> edge = edgeFrom(m_lanes[std::size_t(index)], from, forward);
    if (!edge)
        return;
    setMarker(m_activeMarker, *edge);
    // The edge comes into view, in the middle where it was outside.
    if (*edge < m_view.fromUs() || *edge > m_view.toUs())
        m_view.set(*edge - m_view.spanUs() / 2, m_view.usPerPixel());
}

// The time of the next or the previous edge of `lane` from `us`.
std::optional<double> TimingDiagram::edgeFrom(const Lane &lane, double us, bool forward) const
{
    const bool written = lane.kind == LaneKind::Written;
    // Only line lanes and written lanes have edges; count and byte lanes give none.
    if ((lane.kind != LaneKind::Line && !written) || !m_summary)
        return std::nullopt;
    const recording::LevelSummary &summary = written ? *m_writeSummary : *m_summary;
    const double time = us;
    std::optional<std::size_t> row;
    if (forward) {
        // Forward searches start at the row holding at the time, or at row 0 before the first row;
        // backward searches start at the last row counted by rowsBefore.
        const std::size_t upTo = summary.rowsUpTo(time);
        row = summary.nextChange(upTo == 0 ? 0 : upTo - 1, lane.line);
    } else if (const std::size_t before = summary.rowsBefore(time); before > 0) {
        row = summary.previousChange(before - 1, lane.line);
    }
    if (!row)
        return std::nullopt;
    // The edge's time is the changed row's own recorded time in µs.
    return double(summary.source().at(*row).elapsedUs);
}

} // namespace forms
