// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/sample.h"

#include "port/control_lines.h"

namespace recording {

namespace {

// Builds the QString from the view's pointer and length, so the name need not end in a null byte.
QString lineName(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

} // namespace

// Each flag starts false and a sample can only set it, never clear it; an empty span gives no
// optional columns, the layout of earlier recordings.
Columns columnsOf(std::span<const Sample> samples)
{
    Columns columns;
    for (const Sample &sample : samples)
        columns.include(sample);
    return columns;
}

std::vector<ColumnSpec> columnLayout(Columns columns)
{
    // The four fixed columns and the status pins always come first; the optional groups follow in
    // a fixed order, so an optional column's index depends on which groups before it are present.
    // With only ackCount set, the ACK column comes straight after the last status pin.
    std::vector<ColumnSpec> layout{{Field::Number}, {Field::Elapsed}, {Field::TimeOfDay}, {Field::Byte}};
    for (int line = 0; line < int(port::kStatusLines.size()); ++line)
        layout.push_back({Field::StatusPin, line});
    if (columns.dataByte)
        layout.push_back({Field::DataByte});
    if (columns.controlPins)
        for (int line = 0; line < int(port::kControlLines.size()); ++line)
            layout.push_back({Field::ControlPin, line});
    if (columns.ackCount)
        layout.push_back({Field::AckCount});
    return layout;
}

QString pinTitle(const port::StatusLine &line)
{
    return QStringLiteral("Pin %1 %2").arg(line.pin).arg(lineName(line.name));
}

QStringList columnTitles(Columns columns)
{
    QStringList titles;
    for (const ColumnSpec &column : columnLayout(columns)) {
        // Only StatusPin and ControlPin use this index; for the other fields it stays 0 and is
        // ignored.
        const auto line = static_cast<std::size_t>(column.line);
        switch (column.field) {
        case Field::Number: titles << QStringLiteral("Nr."); break;
        case Field::Elapsed: titles << QStringLiteral("Zeit (ms)"); break;
        case Field::TimeOfDay: titles << QStringLiteral("Uhrzeit"); break;
        case Field::Byte: titles << QStringLiteral("Byte"); break;
        case Field::StatusPin: titles << pinTitle(port::kStatusLines[line]); break;
        case Field::DataByte: titles << QStringLiteral("Datenbyte"); break;
        // The same "Pin %1 %2" form as pinTitle, but built from kControlLines.
        case Field::ControlPin:
            titles << QStringLiteral("Pin %1 %2")
                          .arg(port::kControlLines[line].pin)
                          .arg(lineName(port::kControlLines[line].name));
            break;
        case Field::AckCount: titles << QStringLiteral("ACK-Impulse"); break;
        }
    }
    return titles;
}

std::optional<std::int64_t> cellNumber(const Sample &sample, ColumnSpec column)
{
    const auto line = static_cast<std::size_t>(column.line);
    switch (column.field) {
    // These are text columns, which callers format themselves, so no number is given.
    case Field::Number:
    case Field::Elapsed:
    case Field::TimeOfDay:
        return std::nullopt;
    case Field::Byte:
        return sample.status;
    case Field::StatusPin:
        return port::pinHigh(sample.status, port::kStatusLines[line]) ? 1 : 0;
    case Field::DataByte:
        // A negative data value (-1) means the data lines were outputs, so the cell stays empty.
        return sample.data >= 0 ? std::optional<std::int64_t>(sample.data) : std::nullopt;
    case Field::ControlPin:
        // Without the carries bit the default control byte of 0 would show every control pin as
        // low, so the cell is left empty.
        if (!(sample.carries & kCarriesControl))
            return std::nullopt;
        return port::pinHigh(sample.control, port::kControlLines[line]) ? 1 : 0;
    case Field::AckCount:
        if (!(sample.carries & kCarriesAck))
            return std::nullopt;
        return sample.ackPulses;
    }
    return std::nullopt;
}

QString timeOfDayText(std::int32_t msOfDay)
{
    // Worked example: 47142017 ms gives 13 h, 785 min % 60 = 5, 47142 s % 60 = 42 and 17 ms, so
    // the text is "13:05:42,017".
    const int hours = msOfDay / 3'600'000;
    const int minutes = msOfDay / 60'000 % 60;
    const int seconds = msOfDay / 1000 % 60;
    const int ms = msOfDay % 1000;
    return QStringLiteral("%1:%2:%3,%4")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

} // namespace recording
