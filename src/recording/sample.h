// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One reading of the status register in a recording, and the columns every
// view of a recording shows (the table, the .csv and the .xlsx file).
#pragma once

#include "port/status_lines.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace recording {

// What a sample carries beyond the status byte (Sample::carries).
inline constexpr std::uint8_t kCarriesControl = 0x01;
inline constexpr std::uint8_t kCarriesAck = 0x02;

struct Sample {
    std::int64_t elapsedUs; // since the recording began, in µs
    std::int32_t msOfDay;   // local time of day of the reading
    std::uint8_t status;    // the byte read from port 889
    std::int16_t data = -1; // the byte on the data lines while they were inputs, else -1
    std::uint8_t control = 0;     // the control register as the tool had set it
    std::uint8_t carries = 0;     // kCarriesControl, kCarriesAck: which of control, ackPulses hold a value
    std::uint32_t ackPulses = 0;  // ACK pulses counted since the recording began
};

// What a reading carries besides the status byte.
struct LineState {
    std::int16_t data = -1;
    std::optional<std::uint8_t> control;
    std::optional<std::uint32_t> ackPulses;
};

// The columns beyond the status pins that a recording has: each where at
// least one of its samples carries the value.
struct Columns {
    bool dataByte = false;    // "Datenbyte": the byte read from the data lines
    bool controlPins = false; // one column per control line, as pin levels
    bool ackCount = false;    // "ACK-Impulse"

    void include(const Sample &sample)
    {
        dataByte = dataByte || sample.data >= 0;
        controlPins = controlPins || (sample.carries & kCarriesControl) != 0;
        ackCount = ackCount || (sample.carries & kCarriesAck) != 0;
    }
    friend bool operator==(const Columns &, const Columns &) = default;
};

[[nodiscard]] Columns columnsOf(std::span<const Sample> samples);

enum class Field { Number, Elapsed, TimeOfDay, Byte, StatusPin, DataByte, ControlPin, AckCount };

struct ColumnSpec {
    Field field;
    int line = 0; // the index into port::kStatusLines or port::kControlLines
};

// Number, time since the beginning, time of day, byte, one column per status
// pin; then, where the recording has them, the data byte, one column per
// control pin and the ACK count. A recording without the later ones keeps
// the columns files of earlier recordings have.
[[nodiscard]] std::vector<ColumnSpec> columnLayout(Columns columns = {});

// "Pin 15 ERROR" and so on.
[[nodiscard]] QString pinTitle(const port::StatusLine &line);

// The titles of the columns, in order.
[[nodiscard]] QStringList columnTitles(Columns columns = {});

// The cell of a numeric column: the byte, a pin level (1 high, 0 low), the
// data byte or the count; nothing where the sample has no value there (the
// data byte while the lines were outputs). Number and TimeOfDay have none.
[[nodiscard]] std::optional<std::int64_t> cellNumber(const Sample &sample, ColumnSpec column);

// "13:05:42,017": hours, minutes, seconds and milliseconds, with the decimal
// comma that German spreadsheets read as a time.
[[nodiscard]] QString timeOfDayText(std::int32_t msOfDay);

} // namespace recording
