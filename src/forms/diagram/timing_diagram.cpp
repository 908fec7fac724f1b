// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/diagram/timing_diagram.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace forms {

using diagram::Lane;
using diagram::TimeView;

namespace {

// The time bar's steps over the whole recording.
constexpr int kTimeBarSteps = 10'000;
// Used where the screen is unknown or reports a rate of 1 Hz or less.
constexpr double kFallbackRefreshHz = 60;

} // namespace

TimingDiagram::TimingDiagram(QWidget *parent)
    : QWidget(parent), m_lanesBar(new QScrollBar(Qt::Vertical, this)), m_timeBar(new QScrollBar(Qt::Horizontal, this))
{
    m_lanesBar->setObjectName(QStringLiteral("Diagramm_Spuren"));
    m_timeBar->setObjectName(QStringLiteral("Diagramm_Zeitleiste"));
    m_lanesBar->setFocusPolicy(Qt::NoFocus);
    m_timeBar->setFocusPolicy(Qt::NoFocus);
    // With no range the bar cannot move until `placeTimeBar` gives it one.
    m_timeBar->setRange(0, 0);
    // The bars draw their whole face: nothing of the diagram under them is drawn again.
    m_lanesBar->setAutoFillBackground(true);
    m_timeBar->setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // One shot at a time: rows that come while it runs are taken in together by one `takeRows`.
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, &TimingDiagram::takeRows);
    connect(m_lanesBar, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_timeBar, &QScrollBar::valueChanged, this, [this](int value) {
        // `placeTimeBar` sets the value itself; without this guard that would move the view again
        // from the rounded bar value.
        if (m_placingBar)
            return;
        const double span = m_view.spanUs();
        const double room = std::max(0.0, m_view.endUs() - span);
        // The bar's value is a share of the room before the end. Example: a room of 9000 µs at
        // 5000 of 10000 steps starts the view at 4500 µs.
        m_view.set(room * value / std::max(1, m_timeBar->maximum()), m_view.usPerPixel());
        update();
    });
    // Without a source the lanes come from empty columns, so the diagram shows only the status
    // lanes.
    updateLanes();
}

void TimingDiagram::setSource(const recording::SampleSource &source)
{
    m_source = &source;
    // The summary must be synced before `updateLanes`, which takes the columns only where a
    // summary exists. The source is kept by pointer and must outlive its use here.
    m_summary.emplace(source);
    m_summary->sync();
    updateLanes();
    fitAll();
}

void TimingDiagram::setWriteLog(const recording::WriteLog &writes)
{
    m_writeSource.emplace(writes);
    m_writeSummary.emplace(*m_writeSource);
    m_writeSummary->sync();
    updateLanes();
    update();
}

void TimingDiagram::setGaps(const recording::GapList &gaps)
{
    m_gaps = &gaps;
    update();
}

void TimingDiagram::rowsArrived()
{
    if (!m_summary)
        return;
    // An emptied recording is taken in at once: until then a paint would
    // read rows that are gone.
    if (m_source->size() < m_summary->rows() ||
        (m_writeSummary && m_writeSource->size() < m_writeSummary->rows())) {
        m_frame.stop();
        takeRows();
        return;
    }
    if (m_frame.isActive())
        return;
    const QScreen *display = screen();
    const double hz = display && display->refreshRate() > 1 ? display->refreshRate() : kFallbackRefreshHz;
    // At 60 Hz this waits 17 ms, so rows are taken in about once a frame.
    m_frame.start(int(std::ceil(1000 / hz)));
}

void TimingDiagram::fitAll()
{
    m_view.setEnd(lastUs());
    m_view.fitAll();
    viewChanged();
}

double TimingDiagram::sampleUs(std::size_t row) const { return double(m_source->at(row).elapsedUs); }

// Without rows the end is 0, which `fitRange` shows as `kEmptySpanUs`.
double TimingDiagram::lastUs() const
{
    if (!m_summary || m_summary->rows() == 0)
        return 0;
    return sampleUs(m_summary->rows() - 1);
}

QStringList TimingDiagram::laneNames() const
{
    QStringList names;
    for (const Lane &lane : m_lanes)
        names << lane.name;
    return names;
}

void TimingDiagram::updateLanes()
{
    m_columns = m_summary ? m_source->columns() : recording::Columns{};
    m_allLanes = diagram::lanesFor(m_columns, m_writeSummary && m_writeSummary->rows() > 0);
    m_lanes.clear();
    for (const Lane &lane : m_allLanes)
        if (!m_hiddenLanes.contains(lane.name))
            m_lanes.push_back(lane);
    // The focused lane stays within the shown lanes and is 0 where none are shown.
    m_focusLane = std::clamp(m_focusLane, 0, std::max(0, int(m_lanes.size()) - 1));
    measure();
    update();
}

QStringList TimingDiagram::allLaneNames() const
{
    QStringList names;
    for (const Lane &lane : m_allLanes)
        names << lane.name;
    return names;
}

void TimingDiagram::setLaneShown(const QString &name, bool shown)
{
    // Removing first keeps each name in `m_hiddenLanes` at most once.
    m_hiddenLanes.removeAll(name);
    if (!shown)
        m_hiddenLanes << name;
    updateLanes();
}

// --- geometry ---

void TimingDiagram::measure()
{
    // The names column is never narrower than this text, so it keeps its width while lanes come
    // and go. `updateGeometry` follows because `sizeHint` depends on these sizes.
    int widest = fontMetrics().horizontalAdvance(QStringLiteral("Pin 17 SELECT IN"));
    for (const Lane &lane : m_lanes)
        widest = std::max(widest, fontMetrics().horizontalAdvance(lane.name));
    m_namesWidth = widest + 10;
    m_lineHeight = fontMetrics().height() + 8;
    placeBars();
    updateGeometry();
}

void TimingDiagram::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measure();
}

// The lanes bar's value scrolls every lane up by that many pixels.
int TimingDiagram::laneTop(int lane) const { return axisHeight() + lane * laneHeight() - m_lanesBar->value(); }

QRect TimingDiagram::lanesArea() const
{
    const int bottom = height() - m_timeBar->sizeHint().height();
    return QRect(0, axisHeight(), width(), std::max(0, bottom - axisHeight()));
}

int TimingDiagram::plotWidth() const
{
    // `isVisibleTo` gives the bar's own state even while the diagram itself is hidden.
    const int bar = m_lanesBar->isVisibleTo(this) ? m_lanesBar->sizeHint().width() : 0;
    return std::max(1, width() - namesWidth() - bar);
}

QSize TimingDiagram::sizeHint() const
{
    // The 2 extra pixels match the height `placeBars` gives all lanes, so at this size the lanes
    // bar stays hidden.
    return {namesWidth() + 400, axisHeight() + int(m_lanes.size()) * laneHeight() + 2 + m_timeBar->sizeHint().height()};
}

QSize TimingDiagram::minimumSizeHint() const
{
    return {namesWidth() + 100, axisHeight() + laneHeight() + m_timeBar->sizeHint().height()};
}

// Puts the scroll bars where they belong: the lanes' bar right of the lanes
// where they do not all fit, the time bar under them over the whole width.
void TimingDiagram::placeBars()
{
    const QRect lanes = lanesArea();
    // The bar shows only where the lanes are taller than their area. Example: 290 pixels of lanes
    // in 200 give a range of 90.
    const int all = int(m_lanes.size()) * laneHeight() + 2;
    const bool scrolls = all > lanes.height();
    const int barWidth = m_lanesBar->sizeHint().width();
    m_lanesBar->setVisible(scrolls);
    m_lanesBar->setGeometry(width() - barWidth, lanes.top(), barWidth, lanes.height());
    m_lanesBar->setRange(0, scrolls ? all - lanes.height() : 0);
    m_lanesBar->setPageStep(std::max(1, lanes.height()));
    m_lanesBar->setSingleStep(laneHeight());
    m_timeBar->setGeometry(namesWidth(), lanes.bottom() + 1, width() - namesWidth(), m_timeBar->sizeHint().height());
    // Set last, since `plotWidth` depends on whether the lanes bar was just shown.
    m_view.setWidth(plotWidth());
}

void TimingDiagram::viewChanged()
{
    placeTimeBar();
    update();
}

// The time bar shows the view's place in the recording.
void TimingDiagram::placeTimeBar()
{
    const double end = m_view.endUs();
    const double room = std::max(0.0, end - m_view.spanUs());
    m_placingBar = true;
    m_timeBar->setRange(0, room > 0 ? kTimeBarSteps : 0);
    // The page step is the view's share of the room. Example: a 1000 µs view in 9000 µs of room
    // gives 1111 of 10000 steps.
    m_timeBar->setPageStep(room > 0 ? std::max(1, int(kTimeBarSteps * m_view.spanUs() / room)) : 1);
    m_timeBar->setValue(room > 0 ? int(std::lround(kTimeBarSteps * m_view.fromUs() / room)) : 0);
    m_placingBar = false;
}

void TimingDiagram::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBars();
    viewChanged();
}

double TimingDiagram::zoomAnchorX() const
{
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    // The cursor's place wins, then the mouse over the plot, then the plot's middle.
    if (m_cursorX)
        return *m_cursorX;
    if (rect().contains(mouse) && mouse.x() >= namesWidth())
        return mouse.x();
    return namesWidth() + plotWidth() / 2.0;
}

// --- a running recording ---

void TimingDiagram::takeRows()
{
    if (!m_summary)
        return;
    const std::size_t rowsBefore = m_summary->rows();
    // The last time shown so far, unless those rows are gone (emptied).
    const double lastBefore = m_source->size() >= rowsBefore ? lastUs() : 0;
    m_summary->sync();
    const std::size_t rows = m_summary->rows();
    const bool wroteBefore = m_writeSummary && m_writeSummary->rows() > 0;
    if (m_writeSummary)
        m_writeSummary->sync();
    const bool writes = m_writeSummary && m_writeSummary->rows() > 0;
    // Where lanes change or the recording was emptied, everything is laid out again; the view is
    // fitted when emptied or in All, else only clamped to the new end.
    if (rows < rowsBefore || m_source->columns() != m_columns || writes != wroteBefore) { // emptied, or lanes more
        updateLanes();
        m_view.setEnd(lastUs());
        if (rows < rowsBefore || m_view.mode() == TimeView::Mode::All)
            m_view.fitAll();
        else
            m_view.set(m_view.fromUs(), m_view.usPerPixel());
        viewChanged();
        return;
    }
    redrawGrown(lastBefore);
}

void TimingDiagram::redrawGrown(double lastBefore)
{
    const TimeView::Mode mode = m_view.mode();
    const double toBefore = m_view.toUs();
    const int shift = m_view.grow(lastUs());
    placeTimeBar();
    const double last = lastUs();
    const QRect lanes = lanesArea();
    const int bottom = lanes.bottom() + 1;
    const int right = namesWidth() + plotWidth();
    // Each strip widens one pixel to the left and two to the right, is clipped to the plot and
    // covers the axis as well.
    const auto strip = [&](double fromX, double toX) {
        const int left = std::max(namesWidth(), int(std::floor(fromX)) - 1);
        const int end = std::min(right, int(std::ceil(toX)) + 2);
        if (left < end)
            update(QRect(left, 0, end - left, bottom));
    };
    if (mode == TimeView::Mode::All) {
        update();
        return;
    }
    if (mode == TimeView::Mode::Free) {
        // In Free a redraw is needed only where the old end lay in view and the new end reaches
        // the view's start.
        if (lastBefore <= toBefore && last >= m_view.fromUs())
            strip(xAt(lastBefore), xAt(last));
        return;
    }
    // Follow: the picture moved left by whole pixels; what came in is drawn.
    if (shift == 0) {
        strip(xAt(lastBefore), xAt(last));
        return;
    }
    // For a shift of half the plot or more, a full repaint is used instead of a scroll.
    if (shift >= plotWidth() / 2) {
        update();
        return;
    }
    // `scroll` moves the drawn pixels left, so only the part that came in is drawn again.
    scroll(-shift, 0, QRect(namesWidth(), 0, plotWidth(), bottom));
    strip(xAt(lastBefore), right);
    // The texts of values at the left edge, and the cursor, which stays where
    // the mouse is.
    if (std::any_of(m_lanes.begin(), m_lanes.end(), diagram::showsValues))
        strip(namesWidth(), namesWidth() + kTextReach);
    if (m_cursorX) {
        // The scroll carried the old cursor `shift` pixels left; that copy is cleared and the
        // cursor drawn again at the mouse.
        update(QRect(*m_cursorX - shift - kCursorReach, 0, 2 * kCursorReach, bottom));
        update(QRect(*m_cursorX - kCursorReach, 0, 2 * kCursorReach, bottom));
    }
}

} // namespace forms
