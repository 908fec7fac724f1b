// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/timing_diagram.h"

#include "port/connector.h"
#include "port/control_lines.h"
#include "port/status_lines.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace forms {

namespace {

// The finest view: a millisecond over 100 pixels; the coarsest: a day per pixel.
constexpr double kMinMsPerPixel = 0.01;
constexpr double kMaxMsPerPixel = 86'400'000.0;
// One notch of the wheel or one + / - zooms by this factor.
constexpr double kZoomStep = 1.25;
// An arrow key moves the view by this share of its width.
constexpr double kScrollShare = 0.125;
// Ticks of the time axis stand at least this far apart.
constexpr int kTickSpacing = 70;
// The value of a count lane is written at the beginning of each stretch with
// the same value; a text is never wider than this.
constexpr int kTextReach = 120;
// The cursor's labels reach this far right of its line.
constexpr int kCursorReach = 90;
// An empty recording shows one second.
constexpr double kEmptySpanMs = 1000;
// Used when the screen is unknown or reports 1 Hz or less: 60 Hz gives a frame timer of ceil(16.7)
// = 17 ms.
constexpr double kFallbackRefreshHz = 60;

const QColor kTrace(0, 0, 160);
const QColor kBand(150, 160, 230);
const QColor kGrid(225, 225, 225);
const QColor kCursor(200, 0, 0);

// The lanes' own texts.
const QString kAckLane = QStringLiteral("ACK-Impulse");
const QString kBusLane = QStringLiteral("Ausgabe-Byte");
const QString kWrittenLane = QStringLiteral("Pin %1 %2 Ausgabe");
const QString kNoRecording = QStringLiteral("Noch keine Aufzeichnung");

// The length is passed explicitly, so the view need not end in a terminator.
QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// A time as the axis and the cursor write it: ms below 10 s, else s; German
// decimal comma; `decimals` digits after it.
QString timeText(double ms, int decimals)
{
    // Example with 1 decimal: 2500 ms gives "2500,0 ms"; 12500 ms gives "12,5000 s", since seconds
    // take three more decimals, clamped to 0 … 6.
    if (std::abs(ms) < 10'000 && decimals >= 0)
        return QString::number(ms, 'f', decimals).replace(u'.', u',') + QStringLiteral(" ms");
    return QString::number(ms / 1000, 'f', std::clamp(decimals + 3, 0, 6)).replace(u'.', u',') +
           QStringLiteral(" s");
}

// Digits after the comma that show a step of `stepMs` in ms.
int decimalsFor(double stepMs) { return stepMs >= 1 ? 0 : int(std::ceil(-std::log10(stepMs) - 1e-9)); }

// The tick step: 1, 2 or 5 times a power of ten ms, at least `minMs`.
double tickStep(double minMs)
{
    // Example: a minimum of 35 ms gives a power of 10 and then 50 ms, the first of 10, 20 and 50
    // ms that is at least 35; a minimum of 7 ms gives 10 ms.
    const double power = std::pow(10.0, std::floor(std::log10(minMs)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= minMs)
            return factor * power;
    return 10 * power;
}

// What a pixel column of a line lane shows.
enum class Level : std::uint8_t { None, Low, High, Both };

Level levelOf(const recording::LineLevels &levels, int line)
{
    // A pixel column covers every row in its time span: a line seen both high and low there is
    // Both (drawn as a band), a line seen in neither is None (nothing drawn).
    const bool high = levels.wasHigh(line);
    const bool low = levels.wasLow(line);
    return high && low ? Level::Both : high ? Level::High : low ? Level::Low : Level::None;
}

// What a pixel column of a count lane shows: no value, one value, or a change.
struct Count {
    // known: the column's first row carries an ACK count; changed: the first and last rows of the
    // column differ; value: the last row's count.
    bool known = false;
    bool changed = false;
    std::uint32_t value = 0;
};

} // namespace

TimingDiagram::TimingDiagram(QWidget *parent) : QWidget(parent)
{
    // Mouse tracking moves the cursor line without a button held; opaque painting holds because
    // paintEvent fills every dirty area itself.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    m_frame.setSingleShot(true);
    // The single-shot timer gathers arriving rows, so that they are taken in with at most one
    // takeRows per display frame.
    connect(&m_frame, &QTimer::timeout, this, &TimingDiagram::takeRows);
    // Lanes and sizes are set up before any source exists, so the size hints are valid from the
    // start.
    updateLanes();
}

void TimingDiagram::setSource(const recording::SampleSource &source)
{
    m_source = &source;
    // emplace replaces any summary of an earlier source; the sync then takes in every row the new
    // source already holds.
    m_summary.emplace(source);
    m_summary->sync();
    updateLanes();
    fitAll();
}

void TimingDiagram::setWriteLog(const recording::WriteLog &writes)
{
    // The summary refers to m_writeSource, so the source is replaced first and the summary rebuilt
    // on it.
    m_writeSource.emplace(writes);
    m_writeSummary.emplace(*m_writeSource);
    m_writeSummary->sync();
    updateLanes();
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
    // While a frame is pending, further arrivals wait for it and do not start the timer again.
    if (m_frame.isActive())
        return;
    const QScreen *display = screen();
    const double hz = display && display->refreshRate() > 1 ? display->refreshRate() : kFallbackRefreshHz;
    // Example: 144 Hz gives ceil(6.94) = 7 ms; the fallback of 60 Hz gives 17 ms.
    m_frame.start(int(std::ceil(1000 / hz)));
}

void TimingDiagram::fitAll()
{
    m_mode = Mode::All;
    fitRange();
    update();
}

double TimingDiagram::toMs() const { return m_fromMs + m_msPerPixel * plotWidth(); }

double TimingDiagram::lastMs() const
{
    if (!m_summary || m_summary->rows() == 0)
        return 0;
    // Only rows the summary has synced count, so rows that came after the last takeRows do not
    // move the end yet.
    return double(m_source->at(m_summary->rows() - 1).elapsedUs) / 1000;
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
    // Without a source, the column flags are all off and only the status lanes remain.
    m_columns = m_summary ? m_source->columns() : recording::Columns{};
    m_lanes.clear();
    // What was put out above what came in.
    if (m_writeSummary && m_writeSummary->rows() > 0) {
        m_lanes.push_back({kBusLane, Kind::Bus});
        for (int bit = 0; bit < 8; ++bit) {
            const port::Pin &pin = port::kPins[std::size_t(bit + 1)];
            // A written lane uses the same line number as the data lane for its bit, so it reads
            // the same bit out of the write summary's levels.
            m_lanes.push_back({kWrittenLane.arg(pin.pin).arg(latin1(pin.name)), Kind::Written,
                               recording::lane::kData + bit});
        }
    }
    // Status lanes are always present, even before any source is set.
    for (std::size_t line = 0; line < port::kStatusLines.size(); ++line)
        m_lanes.push_back({recording::pinTitle(port::kStatusLines[line]), Kind::Line,
                           recording::lane::kStatus + int(line)});
    if (m_columns.dataByte)
        for (int bit = 0; bit < 8; ++bit) {
            const port::Pin &pin = port::kPins[std::size_t(bit + 1)]; // pins 2 to 9
            m_lanes.push_back({QStringLiteral("Pin %1 %2").arg(pin.pin).arg(latin1(pin.name)), Kind::Line,
                               recording::lane::kData + bit});
        }
    if (m_columns.controlPins)
        for (std::size_t line = 0; line < port::kControlLines.size(); ++line)
            m_lanes.push_back({QStringLiteral("Pin %1 %2")
                                   .arg(port::kControlLines[line].pin)
                                   .arg(latin1(port::kControlLines[line].name)),
                               Kind::Line, recording::lane::kControl + int(line)});
    if (m_columns.ackCount)
        m_lanes.push_back({kAckLane, Kind::Count});
    measure();
}

// --- geometry ---

void TimingDiagram::measure()
{
    // The names column is at least as wide as this text, even when every lane name is shorter; 10
    // pixels of margin follow.
    int widest = fontMetrics().horizontalAdvance(QStringLiteral("Pin 17 SELECT IN"));
    for (const Lane &lane : m_lanes)
        widest = std::max(widest, fontMetrics().horizontalAdvance(lane.name));
    m_namesWidth = widest + 10;
    // One height serves both the axis row and each lane.
    m_lineHeight = fontMetrics().height() + 8;
    // Makes layouts read the new size hints, which depend on both the names width and the number
    // of lanes.
    updateGeometry();
}

void TimingDiagram::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Any font change changes both the names width and the line height.
    if (event->type() == QEvent::FontChange)
        measure();
}

int TimingDiagram::namesWidth() const { return m_namesWidth; }
int TimingDiagram::axisHeight() const { return m_lineHeight; }
int TimingDiagram::laneHeight() const { return m_lineHeight; }
// Lane 0 begins below the axis row; laneTop of the lane count gives the bottom edge of the last
// lane.
int TimingDiagram::laneTop(int lane) const { return axisHeight() + lane * laneHeight(); }
// Never below 1, so the divisions by plotWidth stay defined when the widget is no wider than the
// names column.
int TimingDiagram::plotWidth() const { return std::max(1, width() - namesWidth()); }
// msAt and xAt are inverses: with names 100 px wide, a start of 500 ms and 2 ms per pixel, x 150
// maps to 600 ms and 600 ms maps back to 150.
double TimingDiagram::msAt(double x) const { return m_fromMs + (x - namesWidth()) * m_msPerPixel; }
double TimingDiagram::xAt(double ms) const { return namesWidth() + (ms - m_fromMs) / m_msPerPixel; }

QSize TimingDiagram::sizeHint() const { return {namesWidth() + 400, minimumSizeHint().height()}; }

QSize TimingDiagram::minimumSizeHint() const
{
    return {namesWidth() + 100, laneTop(int(m_lanes.size())) + 2};
}

// --- the view ---

void TimingDiagram::setView(double fromMs, double msPerPixel)
{
    m_msPerPixel = std::clamp(msPerPixel, kMinMsPerPixel, kMaxMsPerPixel);
    const double span = m_msPerPixel * plotWidth();
    // Example: lastMs 10,000, 5 ms per pixel and 1000 pixels give a span of 5000, so the start is
    // clamped to 0 … 5000. A recording shorter than the span always starts at 0.
    m_fromMs = std::clamp(fromMs, 0.0, std::max(0.0, lastMs() - span));
    // A view that reaches the end follows a running recording.
    m_mode = m_fromMs + span >= lastMs() ? Mode::Follow : Mode::Free;
    update();
}

void TimingDiagram::fitRange()
{
    const double last = lastMs();
    m_fromMs = 0;
    // Example: 60,000 ms over 600 pixels gives 100 ms per pixel; an empty recording spreads 1000
    // ms over the width.
    m_msPerPixel = std::clamp((last > 0 ? last : kEmptySpanMs) / plotWidth(), kMinMsPerPixel, kMaxMsPerPixel);
}

void TimingDiagram::zoom(double factor, double x)
{
    // The anchor is kept inside the plot, so a wheel turn over the names column zooms about the
    // plot's left edge.
    x = std::clamp(x, double(namesWidth()), double(width()));
    const double ms = msAt(x);
    const double perPixel = std::clamp(m_msPerPixel * factor, kMinMsPerPixel, kMaxMsPerPixel);
    // The start is chosen so that msAt(x) stays equal to `ms`: the time under the anchor does not
    // move while zooming.
    setView(ms - (x - namesWidth()) * perPixel, perPixel);
}

void TimingDiagram::scrollBy(double pixels) { setView(m_fromMs + pixels * m_msPerPixel, m_msPerPixel); }

double TimingDiagram::zoomAnchorX() const
{
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    // The cursor line wins over the mouse position, which wins over the middle of the plot.
    if (m_cursorX)
        return *m_cursorX;
    if (rect().contains(mouse) && mouse.x() >= namesWidth())
        return mouse.x();
    return namesWidth() + plotWidth() / 2.0;
}

void TimingDiagram::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The All mode refits the whole recording to the new width; the other modes keep their start
    // and scale, and setView clamps the start again and may switch between Follow and Free.
    if (m_mode == Mode::All)
        fitRange();
    else
        setView(m_fromMs, m_msPerPixel);
}

// --- a running recording ---

void TimingDiagram::takeRows()
{
    if (!m_summary)
        return;
    const std::size_t rowsBefore = m_summary->rows();
    // The last time shown so far, unless those rows are gone (emptied).
    const double lastBefore = m_source->size() >= rowsBefore ? lastMs() : 0;
    m_summary->sync();
    const std::size_t rows = m_summary->rows();
    const bool wroteBefore = m_writeSummary && m_writeSummary->rows() > 0;
    if (m_writeSummary)
        m_writeSummary->sync();
    const bool writes = m_writeSummary && m_writeSummary->rows() > 0;
    // Nothing new in either recording: no repaint.
    if (rows == rowsBefore && writes == wroteBefore)
        return;
    if (rows < rowsBefore || m_source->columns() != m_columns || writes != wroteBefore) { // emptied, or lanes more
        updateLanes();
        // An emptied recording goes back to showing everything, whatever mode the view was in.
        if (rows < rowsBefore)
            m_mode = Mode::All;
        if (m_mode == Mode::All)
            fitRange();
        update();
        return;
    }
    const double last = lastMs();
    const int bottom = laneTop(int(m_lanes.size())) + 1; // the last lane's lower line too
    // Repaints the plot columns from fromX to toX, one pixel wider on the left and two on the
    // right, clipped to the plot and to the lanes.
    const auto strip = [&](double fromX, double toX) {
        const int left = std::max(namesWidth(), int(std::floor(fromX)) - 1);
        const int right = std::min(width(), int(std::ceil(toX)) + 2);
        if (left < right)
            update(QRect(left, 0, right - left, bottom));
    };
    switch (m_mode) {
    case Mode::All:
        fitRange();
        update();
        return;
    case Mode::Free:
        // Free: repaints only where the new stretch, from lastBefore to last, overlaps the view; a
        // view elsewhere stays untouched.
        if (lastBefore <= toMs() && last >= m_fromMs)
            strip(xAt(lastBefore), xAt(last));
        return;
    case Mode::Follow:
        break;
    }
    // Follow: move the picture left by whole pixels, so that the columns it
    // keeps stand for the same times as before, and draw what came in.
    const double beyond = last - toMs();
    if (beyond <= 0) {
        strip(xAt(lastBefore), xAt(last));
        return;
    }
    // Example: 12 ms beyond the edge at 5 ms per pixel gives a shift of 3 pixels, and the start
    // moves by 15 ms, a whole number of pixels.
    const int shift = int(std::ceil(beyond / m_msPerPixel));
    // At a shift of half the plot or more, scrolling saves little, so the whole widget is
    // repainted.
    if (shift >= plotWidth() / 2) {
        m_fromMs += shift * m_msPerPixel;
        update();
        return;
    }
    const std::optional<int> cursor = m_cursorX;
    m_fromMs += shift * m_msPerPixel;
    // Moves the pixels already drawn; the strip after it repaints everything from lastBefore's new
    // position to the right edge, including the columns the scroll uncovered.
    scroll(-shift, 0, QRect(namesWidth(), 0, plotWidth(), bottom));
    strip(xAt(lastBefore), width());
    // The text of a count at the left edge, and the cursor, which stays where
    // the mouse is.
    if (std::any_of(m_lanes.begin(), m_lanes.end(), [](const Lane &lane) { return lane.kind == Kind::Count; }))
        strip(namesWidth(), namesWidth() + kTextReach);
    if (cursor) {
        // The first strip covers the cursor and its labels where the scroll carried them, the
        // second covers where they belong.
        strip(*cursor - shift - 1, *cursor - shift + kCursorReach);
        strip(*cursor - 1, *cursor + kCursorReach);
    }
}

// --- input ---

void TimingDiagram::wheelEvent(QWheelEvent *event)
{
    const QPoint steps = event->angleDelta();
    // A notch is 120 units: one notch away from the user (+120) zooms in by 1.25^-1 = 0.8 of the
    // milliseconds per pixel, one notch toward the user zooms out by 1.25.
    if (steps.y() != 0)
        zoom(std::pow(kZoomStep, -steps.y() / 120.0), event->position().x());
    else if (steps.x() != 0)
        scrollBy(-steps.x() / 120.0 * kScrollShare * plotWidth());
    event->accept();
}

void TimingDiagram::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // "=" zooms in just as "+" does.
        zoom(1 / kZoomStep, zoomAnchorX());
        break;
    case Qt::Key_Minus:
        zoom(kZoomStep, zoomAnchorX());
        break;
    case Qt::Key_Left:
        scrollBy(-kScrollShare * plotWidth());
        break;
    case Qt::Key_Right:
        scrollBy(kScrollShare * plotWidth());
        break;
    case Qt::Key_Home:
        setView(0, m_msPerPixel);
        break;
    case Qt::Key_End:
        // setView clamps the start to lastMs minus the span, so this puts the recording's end at
        // the right edge.
        setView(lastMs(), m_msPerPixel);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TimingDiagram::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragFrom = event->position().toPoint();
    // Moves are measured from the start of the drag, so rounding does not pile up during a long
    // drag.
    m_dragFromMs = m_fromMs;
    setCursor(Qt::ClosedHandCursor);
}

void TimingDiagram::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    if (m_dragFrom) {
        // Example: dragging 50 pixels to the right at 2 ms per pixel shows a view starting 100 ms
        // earlier.
        setView(m_dragFromMs - (x - m_dragFrom->x()) * m_msPerPixel, m_msPerPixel);
    } else {
        const int bottom = laneTop(int(m_lanes.size())) + 1;
        // The old cursor area is repainted before the cursor moves and the new one after; the
        // width covers the line and its labels.
        if (m_cursorX)
            update(QRect(*m_cursorX - 1, 0, kCursorReach + 2, bottom));
        if (x >= namesWidth())
            m_cursorX = x;
        else
            m_cursorX.reset();
        if (m_cursorX)
            update(QRect(*m_cursorX - 1, 0, kCursorReach + 2, bottom));
    }
}

void TimingDiagram::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragFrom) {
        m_dragFrom.reset();
        setCursor(Qt::CrossCursor);
    }
    QWidget::mouseReleaseEvent(event);
}

void TimingDiagram::leaveEvent(QEvent *event)
{
    if (m_cursorX) {
        // The full height here, as opposed to the lanes' bottom used on mouse moves.
        update(QRect(*m_cursorX - 1, 0, kCursorReach + 2, height()));
        m_cursorX.reset();
    }
    QWidget::leaveEvent(event);
}

// --- the cursor ---

std::optional<std::size_t> TimingDiagram::rowAt(const recording::LevelSummary &summary, double time, bool lastHolds)
{
    const std::size_t rows = summary.rows();
    if (rows == 0)
        return std::nullopt;
    const std::size_t upTo = summary.rowsUpTo(time);
    // With lastHolds false, a time after the last row gives no row, so the cursor beyond the
    // recording shows no levels; the write log passes true, so its last byte holds on.
    if (upTo == 0 || (!lastHolds && upTo == rows && double(summary.source().at(rows - 1).elapsedUs) < time))
        return std::nullopt;
    return upTo - 1;
}

QString TimingDiagram::cursorTime() const
{
    if (!m_cursorX)
        return {};
    // Decimals that resolve ten pixels: at 0.5 ms per pixel (5 ms) none, at 0.01 ms per pixel (0.1
    // ms) one.
    return timeText(msAt(*m_cursorX), decimalsFor(m_msPerPixel * 10));
}

QStringList TimingDiagram::cursorLevels() const
{
    QStringList levels;
    if (!m_cursorX)
        return levels;
    const double ms = msAt(*m_cursorX);
    const std::optional<std::size_t> row = m_summary ? rowAt(*m_summary, ms * 1000) : std::nullopt;
    const recording::Sample sample = row ? m_source->at(*row) : recording::Sample{};
    const recording::LineLevels lines = row ? recording::levelsOf(sample) : recording::LineLevels{};
    // The byte written last before the cursor, within the recording's readings.
    std::optional<std::size_t> writeRow;
    // Writes are looked up only where the recording itself has a row, so beyond the readings the
    // written lanes show nothing.
    if (row && m_writeSummary)
        writeRow = rowAt(*m_writeSummary, ms * 1000, true);
    const int written = writeRow ? m_writeSource->at(*writeRow).data : -1;
    for (const Lane &lane : m_lanes) {
        switch (lane.kind) {
        case Kind::Written:
            levels << (written < 0 ? QString() : ((written >> (lane.line - recording::lane::kData)) & 1) ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case Kind::Bus:
            // Example: the byte 10 reads "$0A".
            levels << (written < 0 ? QString() : QStringLiteral("$%1").arg(written, 2, 16, QLatin1Char('0')).toUpper());
            break;
        case Kind::Line:
            levels << (lines.wasHigh(lane.line) ? QStringLiteral("1")
                       : lines.wasLow(lane.line) ? QStringLiteral("0")
                                                 : QString());
            break;
        case Kind::Count:
            // A row without an ACK count leaves the count lane's label empty.
            levels << (row && (sample.carries & recording::kCarriesAck) ? QString::number(sample.ackPulses)
                                                                        : QString());
            break;
        }
    }
    return levels;
}

// --- drawing ---

void TimingDiagram::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // Fills all of the dirty area, which the opaque-paint attribute requires.
    painter.fillRect(area, palette().base());
    const int bottom = laneTop(int(m_lanes.size()));
    // The lane names are drawn only when the dirty area reaches into their column.
    if (area.left() < namesWidth()) {
        painter.fillRect(QRect(0, 0, namesWidth(), height()), palette().window());
        painter.setPen(palette().windowText().color());
        for (int lane = 0; lane < int(m_lanes.size()); ++lane)
            painter.drawText(QRect(4, laneTop(lane), namesWidth() - 6, laneHeight()), Qt::AlignVCenter,
                             m_lanes[std::size_t(lane)].name);
    }
    painter.setPen(kGrid);
    for (int lane = 0; lane <= int(m_lanes.size()); ++lane)
        painter.drawLine(std::max(area.left(), namesWidth()), laneTop(lane), area.right(), laneTop(lane));
    // The dirty area in plot columns, where column 0 is the first pixel right of the names.
    const int fromColumn = std::max(0, area.left() - namesWidth());
    const int toColumn = std::min(plotWidth(), area.right() + 1 - namesWidth());
    // Keeps tick labels and traces out of the names column.
    painter.setClipRect(QRect(namesWidth(), 0, plotWidth(), height()) & area);
    paintAxis(painter, area);
    if (!m_summary || m_summary->rows() == 0) {
        painter.setPen(palette().placeholderText().color());
        painter.drawText(QRect(namesWidth(), axisHeight(), plotWidth(), bottom - axisHeight()), Qt::AlignCenter,
                         kNoRecording);
    } else if (fromColumn < toColumn) {
        paintLanes(painter, fromColumn, toColumn);
    }
    paintCursor(painter);
}

void TimingDiagram::paintAxis(QPainter &painter, const QRect &area) const
{
    const double step = tickStep(kTickSpacing * m_msPerPixel);
    const int decimals = decimalsFor(step);
    // The first tick lies one tick spacing left of the area, so a label that begins left of it but
    // reaches in is still drawn.
    const double first = std::floor(msAt(area.left() - kTickSpacing) / step) * step;
    const double last = msAt(area.right() + kTickSpacing);
    const int bottom = laneTop(int(m_lanes.size()));
    for (double ms = first; ms <= last; ms += step) {
        // No ticks before the recording's start.
        if (ms < 0)
            continue;
        const int x = int(std::lround(xAt(ms)));
        painter.setPen(kGrid);
        painter.drawLine(x, axisHeight() - 3, x, bottom);
        painter.setPen(palette().windowText().color());
        painter.drawLine(x, axisHeight() - 6, x, axisHeight() - 1);
        painter.drawText(QPoint(x + 3, fontMetrics().ascent() + 2), timeText(ms, decimals));
    }
}

void TimingDiagram::paintLanes(QPainter &painter, int fromColumn, int toColumn) const
{
    // The lanes that write values look further left for the beginning of a
    // stretch whose text reaches into the area; a line lane one column, as an
    // edge at the area's first column is drawn where that column differs
    // from the one before.
    const bool texts = std::any_of(m_lanes.begin(), m_lanes.end(),
                                   [](const Lane &l) { return l.kind == Kind::Count || l.kind == Kind::Bus; });
    const bool written = m_writeSummary && m_writeSummary->rows() > 0;
    const int lineFrom = std::max(0, fromColumn - 1);
    // Value lanes scan kTextReach columns further left, so any text that begins out of the area
    // but reaches into it is found.
    const int scanFrom = texts ? std::max(0, fromColumn - kTextReach) : lineFrom;
    const int columns = toColumn - scanFrom;
    const double last = lastMs();
    std::vector<recording::LineLevels> levels(static_cast<std::size_t>(columns));
    std::vector<recording::LineLevels> writes(written ? static_cast<std::size_t>(columns) : 0);
    std::vector<Count> count(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const double from = m_fromMs + (scanFrom + c) * m_msPerPixel;
        // Each pixel column covers the time from `from` to `from` plus one pixel's milliseconds,
        // asked for in µs.
        const recording::LevelSummary::Rows rows = m_summary->rowsBetween(from * 1000, (from + m_msPerPixel) * 1000);
        if (rows.empty())
            continue;
        levels[std::size_t(c)] = m_summary->levels(rows.first, rows.last);
        if (written && from <= last) {
            const recording::LevelSummary::Rows put =
                m_writeSummary->rowsBetween(from * 1000, std::min(from + m_msPerPixel, last + 1e-3) * 1000, true);
            if (!put.empty())
                writes[std::size_t(c)] = m_writeSummary->levels(put.first, put.last);
        }
        if (m_columns.ackCount) {
            const recording::Sample first = m_source->at(rows.first);
            const recording::Sample final = rows.last == rows.first ? first : m_source->at(rows.last);
            // Only the first row's flag is checked; the count is taken from the last row of the
            // column.
            if (first.carries & recording::kCarriesAck)
                count[std::size_t(c)] = {true, first.ackPulses != final.ackPulses, final.ackPulses};
        }
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(kTrace);
    for (int laneIndex = 0; laneIndex < int(m_lanes.size()); ++laneIndex) {
        const Lane &lane = m_lanes[std::size_t(laneIndex)];
        // The high level sits 3 pixels below the lane's top, the low level 4 pixels above its
        // bottom.
        const int high = laneTop(laneIndex) + 3;
        const int low = laneTop(laneIndex) + laneHeight() - 4;
        std::vector<QLine> lines;
        if (lane.kind == Kind::Line || lane.kind == Kind::Written) {
            const std::vector<recording::LineLevels> &from = lane.kind == Kind::Line ? levels : writes;
            Level before = Level::None;
            int runStart = 0;
            // Draws the run from runStart to the column before `end`: a band with both edges for
            // Both, one line for High or Low, nothing for None.
            const auto endRun = [&](int end) {
                const int x0 = namesWidth() + runStart;
                const int x1 = namesWidth() + end - 1;
                if (before == Level::Both) {
                    painter.fillRect(QRect(QPoint(x0, high), QPoint(x1, low)), kBand);
                    lines.emplace_back(x0, high, x1, high);
                    lines.emplace_back(x0, low, x1, low);
                } else if (before != Level::None) {
                    const int y = before == Level::High ? high : low;
                    lines.emplace_back(x0, y, x1, y);
                }
            };
            // The loop runs one past toColumn with None, so the last run is always closed.
            for (int c = lineFrom; c <= toColumn; ++c) {
                const Level level = c < toColumn ? levelOf(from[std::size_t(c - scanFrom)], lane.line) : Level::None;
                // The column left of the area only sets the starting level, so that an edge at the
                // area's first column can be found.
                if (c == lineFrom) {
                    before = level;
                    runStart = c;
                    continue;
                }
                if (level == before)
                    continue;
                endRun(c);
                // An edge where one known level meets another.
                if (c < toColumn && before != Level::None && level != Level::None)
                    lines.emplace_back(namesWidth() + c, high, namesWidth() + c, low);
                before = level;
                runStart = c;
            }
            painter.drawLines(lines.data(), int(lines.size()));
            continue;
        }
        // A value: two lines while it holds, a stroke where it changes, the
        // value at the beginning of each stretch (or at the left edge).
        const auto valueAt = [&](int c) -> Count {
            if (lane.kind == Kind::Count)
                return count[std::size_t(c)];
            const recording::LineLevels &put = writes[std::size_t(c)];
            const std::uint32_t mask = 0xFFU << recording::lane::kData;
            if (((put.high | put.low) & mask) == 0)
                return {};
            // Changed where any data bit was both high and low within the column; the value is the
            // high bits shifted down to 0 … 255.
            return {true, (put.high & put.low & mask) != 0, (put.high & mask) >> recording::lane::kData};
        };
        Count left;
        for (int c = 0; c < columns; ++c) {
            const Count here = valueAt(c);
            if (!here.known) {
                left = here;
                continue;
            }
            const int x = namesWidth() + scanFrom + c;
            // At the first scanned column, a stretch counts as beginning only when the scan starts
            // at time 0: a text beginning further left cannot reach the area.
            const bool begins = c == 0 ? scanFrom == 0 : !left.known || left.changed || left.value != here.value;
            if (here.changed || (c > 0 && left.known && left.value != here.value)) {
                lines.emplace_back(x, high, x, low);
            } else {
                // Two one-pixel points per column, at high and low, build the two lines of a
                // stretch column by column.
                lines.emplace_back(x, high, x, high);
                lines.emplace_back(x, low, x, low);
            }
            // No text is written in a column where the value changed; the text goes in the first
            // column of the stretch that follows.
            if (begins && !here.changed)
                painter.drawText(QRect(x + 3, high, kTextReach, low - high + 1), Qt::AlignVCenter,
                                 lane.kind == Kind::Count
                                     ? QString::number(here.value)
                                     : QStringLiteral("$%1").arg(here.value, 2, 16, QLatin1Char('0')).toUpper());
            left = here;
        }
        painter.drawLines(lines.data(), int(lines.size()));
    }
}

void TimingDiagram::paintCursor(QPainter &painter) const
{
    if (!m_cursorX)
        return;
    const int x = *m_cursorX;
    const int bottom = laneTop(int(m_lanes.size()));
    painter.setPen(kCursor);
    painter.drawLine(x, 0, x, bottom);
    const QFontMetrics metrics = fontMetrics();
    const auto label = [&](int top, const QString &text) {
        if (text.isEmpty())
            return;
        // A label is never wider than kCursorReach minus 4, so it stays within the area repainted
        // when the cursor moves.
        const QRect box(x + 2, top, std::min(kCursorReach - 4, metrics.horizontalAdvance(text) + 4),
                        metrics.height() + 2);
        painter.fillRect(box, palette().base());
        painter.drawText(box, Qt::AlignCenter, text);
    };
    label(2, cursorTime());
    const QStringList levels = cursorLevels();
    // cursorLevels gives one entry per lane, in lane order, so entry `lane` is drawn in that
    // lane's row; an empty entry draws nothing.
    for (int lane = 0; lane < int(levels.size()); ++lane)
        label(laneTop(lane) + (laneHeight() - metrics.height() - 2) / 2, levels[lane]);
}

} // namespace forms
