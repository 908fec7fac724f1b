// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/diagram/lanes.h"

#include "port/connector.h"
#include "port/control_lines.h"
#include "port/status_lines.h"
#include "recording/level_summary.h"

namespace forms::diagram {

namespace {

// The lanes' own texts.
const QString kAckLane = QStringLiteral("ACK-Impulse");
// `%1` takes the pin number and `%2` the pin's name.
const QString kBusLane = QStringLiteral("Ausgabe-Byte");
const QString kWrittenLane = QStringLiteral("Pin %1 %2 Ausgabe");
const QString kReadLane = QStringLiteral("Pin %1 %2 Eingang");
const QString kControlLane = QStringLiteral("Pin %1 %2");

// The length is passed along with the pointer, so the view needs no terminating zero.
QString latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// The data pins 2 to 9 as `text` names them.
void addDataLanes(std::vector<Lane> &lanes, const QString &text, LaneKind kind)
{
    // Bit 0 takes `kPins` entry 1 and bit 7 entry 8, and each lane reads bit `kData + bit` of the
    // levels.
    for (int bit = 0; bit < 8; ++bit) {
        const port::Pin &pin = port::kPins[std::size_t(bit + 1)];
        lanes.push_back({text.arg(pin.pin).arg(latin1(pin.name)), kind, recording::lane::kData + bit});
    }
}

} // namespace

// Lanes come in the order they are pushed: the byte written and its eight lines only where
// `writes`, then the status lines, which are always there. The data pins as read, the control pins
// and the ACK count follow only where the recording has those columns.
std::vector<Lane> lanesFor(const recording::Columns &columns, bool writes)
{
    std::vector<Lane> lanes;
    if (writes) {
        // The byte lane shows values, so its `line` stays 0 and is not read.
        lanes.push_back({kBusLane, LaneKind::Bus});
        addDataLanes(lanes, kWrittenLane, LaneKind::Written);
    }
    for (std::size_t line = 0; line < port::kStatusLines.size(); ++line)
        lanes.push_back({recording::pinTitle(port::kStatusLines[line]), LaneKind::Line,
                         recording::lane::kStatus + int(line)});
    if (columns.dataByte)
        addDataLanes(lanes, kReadLane, LaneKind::Line);
    if (columns.controlPins)
        for (std::size_t line = 0; line < port::kControlLines.size(); ++line)
            lanes.push_back({kControlLane.arg(port::kControlLines[line].pin)
                                 .arg(latin1(port::kControlLines[line].name)),
                             LaneKind::Line, recording::lane::kControl + int(line)});
    if (columns.ackCount)
        lanes.push_back({kAckLane, LaneKind::Count});
    return lanes;
}

// The value is padded to two hex digits and the whole text is upper-cased: 0xA5 gives "$A5" and 7
// gives "$07".
QString byteText(std::uint32_t value) { return QStringLiteral("$%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace forms::diagram
