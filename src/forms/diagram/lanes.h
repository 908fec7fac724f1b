// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The lanes of the timing diagram, built from the columns a recording has:
// what was put out (the byte written and its eight lines) above what came in
// (the status pins, the data pins where they were read in, the control pins,
// the ACK count). Names say the direction where a pin has both.
#pragma once

#include "recording/sample.h"

#include <QString>
#include <vector>

namespace forms::diagram {

// Line: a recorded line; Count: the ACK count; Written: a data line as
// written; Bus: the byte written.
enum class LaneKind { Line, Count, Written, Bus };

struct Lane {
    QString name;
    LaneKind kind = LaneKind::Line;
    int line = 0; // the bit of recording::LineLevels for a Line or Written lane
};

// The lanes for a recording with `columns`, with the written lanes where
// `writes` (the data register was written during it).
[[nodiscard]] std::vector<Lane> lanesFor(const recording::Columns &columns, bool writes);

// Whether a lane writes values (a count, a byte) rather than a level.
[[nodiscard]] inline bool showsValues(const Lane &lane)
{
    return lane.kind == LaneKind::Count || lane.kind == LaneKind::Bus;
}

// A byte as a value lane and the cursor show it: "$A5".
[[nodiscard]] QString byteText(std::uint32_t value);

} // namespace forms::diagram
