// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/diagram/lane_painter.h"

#include <QLine>
#include <QPainter>

namespace forms::diagram {

namespace {

// What a pixel column of a line lane shows.
enum class Level : std::uint8_t { None, Low, High, Both };

// A column where the line was both high and low draws a band; one where it was neither draws
// nothing.
Level levelOf(const recording::LineLevels &levels, int line)
{
    const bool high = levels.wasHigh(line);
    const bool low = levels.wasLow(line);
    return high && low ? Level::Both : high ? Level::High : low ? Level::Low : Level::None;
}

// A value's text stands this far right of its stretch's beginning and leaves
// this much room before the stretch's end.
constexpr int kTextInset = 3;

// A changed column never joins a stretch, so each change both ends the stretch before it and
// stands alone.
bool sameStretch(const ColumnValue &before, const ColumnValue &here)
{
    return before.known && here.known && !before.changed && !here.changed && before.value == here.value;
}

} // namespace

// Runs of columns with one level are gathered and each run is drawn when the level changes.
// Example: Low, Low, High in columns 0 to 2 with `from` 0 and `to` 3 draw a low line over pixels 0
// to 1, an edge at pixel 2 and a high line at pixel 2.
void LanePainter::line(const std::vector<recording::LineLevels> &levels, int line, int high, int low) const
{
    const Strip &s = m_strip;
    std::vector<QLine> lines;
    // Starting one column left of `from` gives the first drawn column the level before it, so an
    // edge right at the strip's left border is drawn.
    const int from = std::max(s.firstColumn, s.from - 1);
    // `levels` must hold one entry for each column from `firstColumn` up to `to`. Column `to`
    // itself reads as None, which closes the last run.
    const auto at = [&](int c) { return c < s.to ? levelOf(levels[std::size_t(c - s.firstColumn)], line) : Level::None; };
    const auto x = [&](int c) { return s.left + c - s.firstColumn; };
    Level before = at(from);
    int runStart = from;
    for (int c = from + 1; c <= s.to; ++c) {
        const Level level = at(c);
        if (level == before)
            continue;
        const int x0 = x(runStart);
        // A run ends on the pixel before the next run begins, so runs never overlap.
        const int x1 = x(c) - 1;
        if (before == Level::Both) {
            m_painter.fillRect(QRect(QPoint(x0, high), QPoint(x1, low)), kBand);
            lines.emplace_back(x0, high, x1, high);
            lines.emplace_back(x0, low, x1, low);
        } else if (before != Level::None) {
            const int y = before == Level::High ? high : low;
            lines.emplace_back(x0, y, x1, y);
        }
        // An edge where one known level meets another.
        if (c < s.to && before != Level::None && level != Level::None)
            lines.emplace_back(x(c), high, x(c), low);
        before = level;
        runStart = c;
    }
    // All segments are drawn in one call with one pen.
    m_painter.setPen(kTrace);
    m_painter.drawLines(lines.data(), int(lines.size()));
}

void LanePainter::values(const std::vector<ColumnValue> &values, int high, int low,
                         const std::function<QString(std::uint32_t)> &text) const
{
    const Strip &s = m_strip;
    const int count = int(values.size());
    std::vector<QLine> lines;
    m_painter.setPen(kTrace);
    for (int i = 0; i < count; ++i) {
        const ColumnValue &here = values[std::size_t(i)];
        if (!here.known)
            continue;
        const int x = s.left + i;
        // `values` is indexed from `firstColumn`, so entry `i` stands at pixel `left + i`.
        const bool after = i > 0 && values[std::size_t(i - 1)].known;
        // The first entry begins a stretch only where the columns start at the recording's
        // beginning; otherwise its stretch is taken to have begun further left and gets no text
        // here.
        const bool begins = i == 0 ? s.firstColumn == 0 : !sameStretch(values[std::size_t(i - 1)], here);
        if (here.changed || (after && values[std::size_t(i - 1)].value != here.value)) {
            lines.emplace_back(x, high, x, low);
        } else {
            // Outside a change each column adds one pixel on the high row and one on the low row,
            // and together these form the two lines.
            lines.emplace_back(x, high, x, high);
            lines.emplace_back(x, low, x, low);
        }
        // Text goes only at the first column of a stretch, never on a change column.
        if (!begins || here.changed)
            continue;
        // The stretch's end: the text is written only where it fits before it.
        int end = i + 1;
        while (end < count && sameStretch(values[std::size_t(end - 1)], values[std::size_t(end)]))
            ++end;
        const QString label = text(here.value);
        // The text keeps `kTextInset` pixels free on both sides. Example: a stretch from entry 10
        // to 40 leaves 30 - 6 = 24 pixels, so the text is written at `x + 3` only if it is at most
        // 24 pixels wide.
        const int room = end - i - 2 * kTextInset;
        if (m_painter.fontMetrics().horizontalAdvance(label) <= room)
            m_painter.drawText(QRect(x + kTextInset, high, room, low - high + 1), Qt::AlignVCenter, label);
    }
    m_painter.drawLines(lines.data(), int(lines.size()));
}

} // namespace forms::diagram
