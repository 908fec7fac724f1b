// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Draws the lanes of the timing diagram from what each pixel column holds,
// as a logic analyzer draws them: a line lane at the high or the low level
// with vertical edges and a filled band where a column holds both; a value
// lane (a count, a byte) as two lines while the value holds, a stroke where
// it changes, and the value at the beginning of each stretch where it fits
// the stretch (a value narrower than its text is left out, never smeared).
#pragma once

#include "recording/level_summary.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace forms::diagram {

// What a pixel column of a value lane holds: no value, one value, or a change.
struct ColumnValue {
    bool known = false;
    bool changed = false;
    std::uint32_t value = 0;
};

class LanePainter {
public:
    // Columns are counted from `firstColumn`, which stands at pixel `left`;
    // `from` … `to` (exclusive) are the columns to draw.
    struct Strip {
        int left = 0;
        int firstColumn = 0;
        int from = 0;
        int to = 0;
    };

    LanePainter(QPainter &painter, const Strip &strip) : m_painter(painter), m_strip(strip) {}

    // A line lane between the pixel rows `high` and `low`: the bit `line` of
    // each column's levels.
    void line(const std::vector<recording::LineLevels> &levels, int line, int high, int low) const;
    // A value lane; `text` writes a value. The columns reach beyond the strip
    // where a stretch's text or its end lies outside it.
    void values(const std::vector<ColumnValue> &values, int high, int low,
                const std::function<QString(std::uint32_t)> &text) const;

    static inline const QColor kTrace{0, 0, 160};
    static inline const QColor kBand{150, 160, 230};

private:
    QPainter &m_painter;
    Strip m_strip;
};

} // namespace forms::diagram
