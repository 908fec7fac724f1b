// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram's cursor: the red line under the mouse, the time it
// stands at and each lane's level there, read from the level summaries.
#include "forms/diagram/time_axis.h"
#include "forms/diagram/timing_diagram.h"

#include <QPainter>
#include <algorithm>

namespace forms {

using diagram::byteText;
using diagram::Lane;
using diagram::LaneKind;

namespace {

const QColor kCursor(200, 0, 0);

QString levelText(const recording::LineLevels &levels, int line)
{
    return levels.wasHigh(line) ? QStringLiteral("1") : levels.wasLow(line) ? QStringLiteral("0") : QString();
}

} // namespace

// Both the old and the new position get a strip of 2 × kCursorReach repainted, from the top to the
// lanes' bottom, so the readout is erased where it stood and drawn where it goes. For x = 300 the
// strip is 100…500. m_cursorX is assigned only after the loop, because the loop still needs the
// old position.
void TimingDiagram::updateCursor(std::optional<int> x)
{
    const int bottom = lanesArea().bottom() + 1;
    for (const std::optional<int> at : {m_cursorX, x})
        if (at)
            update(QRect(*at - kCursorReach, 0, 2 * kCursorReach, bottom));
    // The tick labels that the readout covers, or covered.
    update(QRect(0, 0, width(), axisHeight()));
    m_cursorX = x;
}

QRect TimingDiagram::cursorBox(const QString &text, int top) const
{
    // The box is capped at kCursorReach - 4 so it never leaves the strip that updateCursor
    // repaints. A text 50 px wide gives w = 54.
    const int w = std::min(kCursorReach - 4, fontMetrics().horizontalAdvance(text) + 4);
    const int x = *m_cursorX;
    // Right of the line, or left of it where the right edge is near.
    const int left = x + 2 + w <= namesWidth() + plotWidth() ? x + 2 : x - 1 - w;
    return {left, top, w, fontMetrics().height() + 2};
}

std::optional<std::size_t> TimingDiagram::rowAt(const recording::LevelSummary &summary, double time, bool lastHolds)
{
    const std::size_t rows = summary.rows();
    if (rows == 0)
        return std::nullopt;
    const std::size_t upTo = summary.rowsUpTo(time);
    // upTo - 1 is taken as the row that holds at `time`. When rowsUpTo covers every row and the
    // last row's time is below `time`, the time lies past the end. Rows at 0, 10 and 20 µs with
    // time 25 give no row, or row 2 with lastHolds.
    if (upTo == 0 || (!lastHolds && upTo == rows && double(summary.source().at(rows - 1).elapsedUs) < time))
        return std::nullopt;
    return upTo - 1;
}

QString TimingDiagram::cursorTime() const
{
    if (!m_cursorX)
        return {};
    // The unit follows the span in view and the decimals follow the time one pixel covers, so the
    // text carries no more digits than a pixel can tell apart.
    const diagram::TimeUnit unit = diagram::unitFor(m_view.spanUs());
    return diagram::timeText(usAt(*m_cursorX), unit, diagram::decimalsFor(m_view.usPerPixel(), unit));
}

QStringList TimingDiagram::cursorLevels() const
{
    QStringList levels;
    if (!m_cursorX)
        return levels;
    const double us = usAt(*m_cursorX);
    const std::optional<std::size_t> row = m_summary ? rowAt(*m_summary, us) : std::nullopt;
    const recording::Sample sample = row ? m_source->at(*row) : recording::Sample{};
    const recording::LineLevels lines = row ? recording::levelsOf(sample) : recording::LineLevels{};
    // The byte written last before the cursor, within the recording's readings.
    std::optional<std::size_t> writeRow;
    // The written byte is looked up only where a reading exists, so written lanes read empty
    // outside the recording. lastHolds lets the last write hold up to any later time.
    if (row && m_writeSummary)
        writeRow = rowAt(*m_writeSummary, us, true);
    const recording::LineLevels written =
        writeRow ? recording::levelsOf(m_writeSource->at(*writeRow)) : recording::LineLevels{};
    for (const Lane &lane : m_lanes) {
        switch (lane.kind) {
        case LaneKind::Written: levels << levelText(written, lane.line); break;
        case LaneKind::Bus: levels << (writeRow ? byteText(std::uint32_t(m_writeSource->at(*writeRow).data)) : QString()); break;
        case LaneKind::Line: levels << levelText(lines, lane.line); break;
        case LaneKind::Count:
            // A count is shown only when the sample held at the cursor carries the acknowledge
            // count.
            levels << (row && (sample.carries & recording::kCarriesAck) ? QString::number(sample.ackPulses) : QString());
            break;
        }
    }
    return levels;
}

void TimingDiagram::paintCursor(QPainter &painter) const
{
    if (!m_cursorX)
        return;
    const int x = *m_cursorX;
    const QRect lanes = lanesArea();
    painter.setPen(kCursor);
    painter.drawLine(x, 0, x, lanes.bottom());
    // Each box is filled with the base colour so its text stays readable over the lines drawn
    // under it.
    const auto label = [&](int top, const QString &text) {
        if (text.isEmpty())
            return;
        const QRect box = cursorBox(text, top);
        painter.fillRect(box, palette().base());
        painter.drawText(box, Qt::AlignCenter, text);
    };
    label(2, cursorTime());
    const QStringList levels = cursorLevels();
    // The time label is drawn before this clip; lane labels are then clipped to the lanes' rows,
    // so lanes scrolled out of view do not write over the axis row or the time bar.
    painter.setClipRect(painter.clipBoundingRect().toRect() & lanes);
    for (int lane = 0; lane < int(levels.size()); ++lane)
        label(laneTop(lane) + (laneHeight() - fontMetrics().height() - 2) / 2, levels[lane]);
}

} // namespace forms
