// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/diagram/time_axis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace forms::diagram {

namespace {

// Ticks stand at least this far apart, and a label this far from the next.
constexpr int kMinSpacing = 60;
constexpr int kLabelGap = 10;
// A label begins this far right of its tick.
constexpr int kLabelOffset = 3;

// Microseconds in one `unit`; the return after the switch covers values outside the enum.
double unitUs(TimeUnit unit)
{
    switch (unit) {
    case TimeUnit::Us: return 1;
    case TimeUnit::Ms: return 1e3;
    case TimeUnit::S: return 1e6;
    }
    return 1;
}

QString unitName(TimeUnit unit)
{
    switch (unit) {
    case TimeUnit::Us: return QStringLiteral("µs");
    case TimeUnit::Ms: return QStringLiteral("ms");
    case TimeUnit::S: return QStringLiteral("s");
    }
    return {};
}

// The step after `stepUs` in the row 1, 2, 5, 10, 20, …
double nextStep(double stepUs)
{
    // The 1e-9 keeps an exact power such as 1000 from being floored to 100 by rounding. `factor`
    // lies in [1, 10), so 1 steps to 2, 2 to 5 and 5 to 10. Example: 20 has power 10 and factor 2,
    // and gives 50.
    const double power = std::pow(10.0, std::floor(std::log10(stepUs) + 1e-9));
    const double factor = stepUs / power;
    return factor < 1.5 ? 2 * power : factor < 3.5 ? 5 * power : 10 * power;
}

// The smallest step in that row of at least `minUs`.
double stepAtLeast(double minUs)
{
    // The search starts at the power of ten at or below `minUs` and climbs the row. Example:
    // `minUs` 30 goes 10, 20, 50 and gives 50.
    double step = std::pow(10.0, std::floor(std::log10(minUs)));
    while (step < minUs * (1 - 1e-9))
        step = nextStep(step);
    return step;
}

} // namespace

TimeUnit unitFor(double spanUs)
{
    const double span = std::abs(spanUs);
    return span < 10e3 ? TimeUnit::Us : span < 10e6 ? TimeUnit::Ms : TimeUnit::S;
}

int decimalsFor(double stepUs, TimeUnit unit)
{
    const double step = stepUs / unitUs(unit);
    // A step of 1 or more in `unit` needs no decimals; below that it needs as many as its first
    // digit lies after the comma, at most 9. Example: 0,2 ms needs 1 and 0,05 ms needs 2.
    return step >= 1 ? 0 : std::min(9, int(std::ceil(-std::log10(step) - 1e-9)));
}

QString timeText(double us, TimeUnit unit, int decimals)
{
    const double value = us / unitUs(unit);
    QString text = QString::number(value, 'f', std::max(0, decimals));
    // Zeros are stripped only after a point, so "100" keeps its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A small negative value rounds to "-0", which is shown as "0".
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text.replace(u'.', u',') + u' ' + unitName(unit);
}

QString measurementText(double deltaUs, double resolutionUs)
{
    const double delta = std::abs(deltaUs);
    // The unit is chosen from Δt itself at 1 ms and 1 s, not at the 10 ms and 10 s of `unitFor`.
    // The resolution is floored at 1e-3 µs, so the decimals stay bounded. Example: 1250 µs gives
    // "1,25 ms" and 800 Hz.
    const TimeUnit unit = delta < 1e3 ? TimeUnit::Us : delta < 1e6 ? TimeUnit::Ms : TimeUnit::S;
    QString text = QStringLiteral("Δt = ") + timeText(delta, unit, decimalsFor(std::max(resolutionUs, 1e-3), unit));
    if (delta > 0)
        text += QStringLiteral("  (") + frequencyText(1e6 / delta) + u')';
    return text;
}

QString frequencyText(double hz)
{
    const auto [scale, name] = hz < 1e3   ? std::pair(1.0, QStringLiteral("Hz"))
                               : hz < 1e6 ? std::pair(1e3, QStringLiteral("kHz"))
                                          : std::pair(1e6, QStringLiteral("MHz"));
    const double value = hz / scale;
    // Three significant digits: 6,666 has floor(log10) 0 and gets 2 decimals, "6,67"; 800 gets 0.
    // The `max` keeps log10 away from 0.
    const int decimals = std::clamp(2 - int(std::floor(std::log10(std::max(value, 1e-9)))), 0, 6);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', u',') + u' ' + name;
}

TimeAxis timeAxis(double fromUs, double usPerPixel, int width, const TextWidth &textWidth)
{
    TimeAxis axis;
    // `!(usPerPixel > 0)` also turns away NaN.
    if (width <= 0 || !(usPerPixel > 0))
        return axis;
    axis.unit = unitFor(usPerPixel * width);
    const double toUs = fromUs + usPerPixel * width;
    // The widest label of a step decides whether the step is wide enough.
    for (double step = stepAtLeast(kMinSpacing * usPerPixel);; step = nextStep(step)) {
        const int decimals = decimalsFor(step, axis.unit);
        int widest = 0;
        // The labels measured run one step past the right edge, so the widest label that could
        // show is counted.
        for (double n = std::floor(fromUs / step); n * step <= toUs + step; ++n)
            widest = std::max(widest, textWidth(timeText(n * step, axis.unit, decimals)));
        // A step wider than the plot shows at most one tick, which ends the search even for labels
        // wider than the plot.
        if (step / usPerPixel >= widest + kLabelOffset + kLabelGap || step / usPerPixel > width) {
            axis.stepUs = step;
            break;
        }
    }
    const int decimals = decimalsFor(axis.stepUs, axis.unit);
    // Ticks begin at the first multiple of the step at or after `fromUs`. A tick whose rounded
    // pixel lies outside 0 … `width` is left out. Example: 0,5 µs a pixel over 800 pixels spans
    // 400 µs in µs; steps start at 50 µs, 100 pixels apart.
    for (double n = std::ceil(fromUs / axis.stepUs);; ++n) {
        const double us = n * axis.stepUs;
        const int x = int(std::lround((us - fromUs) / usPerPixel));
        if (x > width)
            break;
        if (x < 0)
            continue;
        AxisTick tick;
        tick.us = us;
        tick.x = x;
        const QString label = timeText(us, axis.unit, decimals);
        const int labelWidth = textWidth(label);
        // The tick stays even where its label would stick out.
        if (x + kLabelOffset + labelWidth <= width) {
            tick.label = label;
            tick.labelLeft = x + kLabelOffset;
            tick.labelWidth = labelWidth;
        }
        axis.ticks.push_back(tick);
    }
    return axis;
}

} // namespace forms::diagram
