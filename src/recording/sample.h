// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One reading of the status register in a recording, and the columns every
// view of a recording shows (the table, the .csv and the .xlsx file).
#pragma once

#include "port/status_lines.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace recording {

struct Sample {
    std::int64_t elapsedMs; // since the recording began
    std::int32_t msOfDay;   // local time of day of the reading
    std::uint8_t status;    // the byte read from port 889
    std::int16_t data = -1; // the byte on the data lines while they were inputs, else -1
    std::uint8_t control = 0;     // the control register as the tool had set it
    std::uint32_t ackPulses = 0;  // ACK pulses counted since the recording began
};

// What a reading carries besides the status byte.
struct LineState {
    std::int16_t data = -1;
    std::uint8_t control = 0;
    std::uint32_t ackPulses = 0;
};

enum class Column { Number, Elapsed, TimeOfDay, Byte, FirstPin };

// Number, time since the beginning, time of day, byte, then one column per pin.
inline constexpr int kColumnCount = static_cast<int>(Column::FirstPin) + int(port::kStatusLines.size());

// "Pin 15 ERROR" and so on.
[[nodiscard]] QString pinTitle(const port::StatusLine &line);

// The titles of the columns, in order.
[[nodiscard]] QStringList columnTitles();

// "13:05:42,017": hours, minutes, seconds and milliseconds, with the decimal
// comma that German spreadsheets read as a time.
[[nodiscard]] QString timeOfDayText(std::int32_t msOfDay);

} // namespace recording
