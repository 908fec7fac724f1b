// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/sample.h"

namespace recording {

QString pinTitle(const port::StatusLine &line)
{
    return QStringLiteral("Pin %1 %2")
        .arg(line.pin)
        .arg(QString::fromLatin1(line.name.data(), qsizetype(line.name.size())));
}

QStringList columnTitles()
{
    QStringList titles{QStringLiteral("Nr."), QStringLiteral("Zeit (ms)"),
                       QStringLiteral("Uhrzeit"), QStringLiteral("Byte")};
    for (const port::StatusLine &line : port::kStatusLines)
        titles << pinTitle(line);
    return titles;
}

QString timeOfDayText(std::int32_t msOfDay)
{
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
