// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram's drawing: what the pixel columns hold, asked of the
// level summaries, and how the frame, the axis, the lanes, the gaps and the
// markers are painted from it.
#include "forms/diagram/time_axis.h"
#include "forms/diagram/timing_diagram.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>

namespace forms {

using diagram::byteText;
using diagram::ColumnValue;
using diagram::Lane;
using diagram::LaneKind;

namespace {

const QColor kGrid(225, 225, 225);
const QColor kGapHatch(110, 110, 110);
// Marker 1 and marker 2.
const std::array<QColor, 2> kMarkers{QColor(0, 130, 0), QColor(150, 0, 170)};
const QColor kZoomBand(0, 120, 215, 60);

// Shown across the lanes while the summary is missing or holds no rows.
const QString kNoRecording = QStringLiteral("Noch keine Aufzeichnung");

// The byte written as a value lane shows it: a mix of values is a change.
ColumnValue byteValue(const recording::LineLevels &put)
{
    // A column where no data line was seen gives an empty value.
    constexpr std::uint32_t kMask = 0xFFU << recording::lane::kData;
    if (((put.high | put.low) & kMask) == 0)
        return {};
    // The middle field is set where some data line was both high and low within the column. The
    // value is the high data lines shifted down to bit 0, so high lines at bits 0 and 1 of the
    // byte give 3.
    return {true, (put.high & put.low & kMask) != 0, (put.high & kMask) >> recording::lane::kData};
}

} // namespace

// --- what the columns hold ---

TimingDiagram::Columns TimingDiagram::columnsOf(int fromColumn, int toColumn) const
{
    // m_summary must be set; paintEvent calls this only after checking it. There is one Column per
    // pixel, and index 0 stands for column `first`.
    Columns result;
    result.first = fromColumn;
    const auto count = std::size_t(std::max(0, toColumn - fromColumn));
    const double fromUs = m_view.usAt(fromColumn);
    const double perPixel = m_view.usPerPixel();
    const std::vector<recording::LevelSummary::Column> read =
        m_summary->columns(fromUs, perPixel, count);
    const bool written = m_writeSummary && m_writeSummary->rows() > 0;
    std::vector<recording::LevelSummary::Column> put;
    // Write vectors stay empty when no writes exist; otherwise they are as long as the read
    // vectors, so the same index c reaches both.
    if (written)
        put = m_writeSummary->columns(fromUs, perPixel, count, lastUs());
    result.read.resize(count);
    result.written.resize(written ? count : 0);
    result.counts.resize(count);
    result.bytes.resize(written ? count : 0);
    for (std::size_t c = 0; c < count; ++c) {
        const recording::LevelSummary::Rows rows = read[c].rows;
        // Columns with no reading keep their default values, and write data is left out there too,
        // as in cursorLevels.
        if (rows.empty())
            continue;
        result.read[c] = read[c].levels;
        if (written) {
            result.written[c] = put[c].levels;
            result.bytes[c] = byteValue(put[c].levels);
        }
        if (m_columns.ackCount) {
            const recording::Sample first = m_source->at(rows.first);
            const recording::Sample final = rows.last == rows.first ? first : m_source->at(rows.last);
            // The count takes the column's last row, and counts as changed when it differs from
            // the first. For example, 5 at the first row and 7 at the last gives 7, changed.
            if (first.carries & recording::kCarriesAck)
                result.counts[c] = {true, first.ackPulses != final.ackPulses, final.ackPulses};
        }
    }
    return result;
}

// --- drawing ---

void TimingDiagram::paintEvent(QPaintEvent *event)
{
    // The painting order is the base colour, the names, the axis clipped to the plot, the grid,
    // the lanes or the placeholder, the gaps, and then the markers and cursor on top.
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().base());
    const QRect lanes = lanesArea();
    const QRect plot(namesWidth(), 0, plotWidth(), lanes.bottom() + 1);
    if (area.left() < namesWidth())
        paintNames(painter);
    painter.setClipRect(plot & area);
    paintAxis(painter, area);
    painter.setClipRect(plot.intersected(lanes) & area);
    painter.setPen(kGrid);
    // The loop runs m_lanes.size() + 1 times, so a line also closes the last lane at its bottom.
    for (int lane = 0; lane <= int(m_lanes.size()); ++lane)
        painter.drawLine(plot.left(), laneTop(lane), plot.right(), laneTop(lane));
    // Columns count from the plot's left edge. With names 80 px wide, an area over x = 100…299
    // gives columns 20…220.
    const int fromColumn = std::max(0, area.left() - namesWidth());
    const int toColumn = std::min(plotWidth(), area.right() + 1 - namesWidth());
    if (!m_summary || m_summary->rows() == 0) {
        painter.setPen(palette().placeholderText().color());
        painter.drawText(plot.intersected(lanes), Qt::AlignCenter, kNoRecording);
    } else if (fromColumn < toColumn) {
        paintLanes(painter, fromColumn, toColumn);
    }
    paintGaps(painter, area);
    // The clip widens back to the whole plot so the marker lines and the cursor reach into the
    // axis row.
    painter.setClipRect(plot & area);
    paintMarkers(painter);
    paintCursor(painter);
    if (hasFocus()) {
        // The focus: a frame around the lanes and the axis.
        painter.setPen(QPen(palette().highlight().color(), 2));
        // Inset by 1 px so the 2 px pen stays inside the plot.
        painter.drawRect(plot.adjusted(1, 1, -1, -1));
    }
}

void TimingDiagram::paintNames(QPainter &painter) const
{
    const QRect lanes = lanesArea();
    painter.fillRect(QRect(0, 0, namesWidth(), height()), palette().window());
    // Names are clipped to the lanes' rows, so names of scrolled lanes do not cover the axis row's
    // corner.
    painter.setClipRect(QRect(0, lanes.top(), namesWidth(), lanes.height()));
    for (int lane = 0; lane < int(m_lanes.size()); ++lane) {
        const QRect box(0, laneTop(lane), namesWidth(), laneHeight());
        // The lane with the focus, whose edges Ctrl+← and Ctrl+→ find.
        const bool focused = hasFocus() && lane == m_focusLane;
        if (focused)
            painter.fillRect(box, palette().highlight());
        painter.setPen(focused ? palette().highlightedText().color() : palette().windowText().color());
        painter.drawText(box.adjusted(4, 0, -2, 0), Qt::AlignVCenter, m_lanes[std::size_t(lane)].name);
    }
    painter.setClipping(false);
}

void TimingDiagram::paintAxis(QPainter &painter, const QRect &area) const
{
    const QFontMetrics metrics = fontMetrics();
    const diagram::TimeAxis axis = diagram::timeAxis(
        m_view.fromUs(), m_view.usPerPixel(), plotWidth(),
        [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
    const int bottom = lanesArea().bottom();
    // No tick label under the cursor's time or the markers' stretch.
    const std::vector<QRect> taken = axisTexts();
    for (const diagram::AxisTick &tick : axis.ticks) {
        const int x = namesWidth() + tick.x;
        // Ticks up to kTextReach left of the area are kept, because their labels may reach into
        // it.
        if (x < area.left() - kTextReach || x > area.right())
            continue;
        painter.setPen(kGrid);
        painter.drawLine(x, axisHeight() - 3, x, bottom);
        painter.setPen(palette().windowText().color());
        painter.drawLine(x, axisHeight() - 6, x, axisHeight() - 1);
        const QRect label(namesWidth() + tick.labelLeft, 2, tick.labelWidth, metrics.height());
        // A label is skipped where it would overlap the cursor's time or the measurement box.
        if (!tick.label.isEmpty() &&
            std::none_of(taken.begin(), taken.end(), [&](const QRect &box) { return box.intersects(label); }))
            painter.drawText(QPoint(label.left(), metrics.ascent() + 2), tick.label);
    }
}

void TimingDiagram::paintLanes(QPainter &painter, int fromColumn, int toColumn) const
{
    // The lanes that write values look further on both sides for the
    // beginning and the end of a stretch whose text reaches into the area;
    // a line lane one column left, as an edge at the area's first column is
    // drawn where that column differs from the one before.
    const bool texts = std::any_of(m_lanes.begin(), m_lanes.end(), diagram::showsValues);
    // For example, with the area's columns at 300…400 and a value lane shown, columns 180…520 are
    // asked for, capped at plotWidth().
    const int scanFrom = std::max(0, fromColumn - (texts ? kTextReach : 1));
    const int scanTo = texts ? std::min(plotWidth(), toColumn + kTextReach) : toColumn;
    const Columns columns = columnsOf(scanFrom, scanTo);
    const diagram::LanePainter lanePainter(painter, {namesWidth() + scanFrom, scanFrom, fromColumn, toColumn});
    const QRect lanes = lanesArea();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int index = 0; index < int(m_lanes.size()); ++index) {
        const int top = laneTop(index);
        // Lanes scrolled entirely out of the lanes' rows are skipped.
        if (top + laneHeight() < lanes.top() || top > lanes.bottom())
            continue;
        const Lane &lane = m_lanes[std::size_t(index)];
        const int high = top + 3;
        const int low = top + laneHeight() - 4;
        switch (lane.kind) {
        case LaneKind::Line: lanePainter.line(columns.read, lane.line, high, low); break;
        case LaneKind::Written: lanePainter.line(columns.written, lane.line, high, low); break;
        case LaneKind::Count:
            lanePainter.values(columns.counts, high, low, [](std::uint32_t v) { return QString::number(v); });
            break;
        case LaneKind::Bus: lanePainter.values(columns.bytes, high, low, byteText); break;
        }
    }
}

void TimingDiagram::paintGaps(QPainter &painter, const QRect &area) const
{
    if (!m_gaps || m_gaps->empty())
        return;
    const QRect lanes = lanesArea();
    // The area becomes whole µs, rounded outward, so gaps that only partly cover the first or last
    // pixel still count.
    const auto from = std::int64_t(std::floor(usAt(area.left())));
    const auto to = std::int64_t(std::ceil(usAt(area.right() + 1)));
    const QBrush hatch(kGapHatch, Qt::BDiagPattern);
    for (const recording::Gap &gap : m_gaps->between(from, to)) {
        const int x0 = int(std::floor(xAt(double(gap.fromUs))));
        // Every gap gets at least 1 px, so one shorter than a pixel still shows.
        const int x1 = std::max(x0 + 1, int(std::ceil(xAt(double(gap.toUs)))));
        painter.fillRect(QRect(x0, lanes.top(), x1 - x0, lanes.height()), hatch);
    }
}

std::vector<QRect> TimingDiagram::axisTexts() const
{
    std::vector<QRect> boxes;
    // Top 2 matches the time label's place in paintCursor.
    if (m_cursorX)
        boxes.push_back(cursorBox(cursorTime(), 2));
    if (const QRect box = measurementBox(); !box.isEmpty())
        boxes.push_back(box);
    return boxes;
}

// The measurement in the axis row, between the markers, kept within the plot.
QRect TimingDiagram::measurementBox() const
{
    const QString text = measurement();
    if (text.isEmpty())
        return {};
    const int w = fontMetrics().horizontalAdvance(text) + 8;
    const double middle = (xAt(*m_markers[0]) + xAt(*m_markers[1])) / 2;
    // std::max keeps the clamp's bounds ordered when the plot is narrower than the box; the box
    // then starts at the plot's left edge.
    const int left = std::clamp(int(middle) - w / 2, namesWidth(), std::max(namesWidth(), namesWidth() + plotWidth() - w));
    return {left, 1, w, fontMetrics().height() + 2};
}

void TimingDiagram::paintMarkers(QPainter &painter) const
{
    const QRect lanes = lanesArea();
    for (std::size_t marker = 0; marker < m_markers.size(); ++marker) {
        if (!m_markers[marker])
            continue;
        const int x = int(std::lround(xAt(*m_markers[marker])));
        painter.setPen(QPen(kMarkers[marker], 1, Qt::DashLine));
        // Marker lines start at the tick marks' height and run to the lanes' bottom.
        painter.drawLine(x, axisHeight() - 6, x, lanes.bottom());
    }
    // Drawn after the marker lines so the box covers them.
    if (const QRect box = measurementBox(); !box.isEmpty()) {
        painter.fillRect(box, palette().base());
        painter.setPen(palette().windowText().color());
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, measurement());
    }
    if (m_zoomFrom) {
        const int from = std::min(*m_zoomFrom, m_zoomTo);
        // The band is drawn 1 px wider than the drag, so a press without a move still shows one
        // column.
        painter.fillRect(QRect(from, lanes.top(), std::abs(m_zoomTo - *m_zoomFrom) + 1, lanes.height()), kZoomBand);
    }
}

} // namespace forms
