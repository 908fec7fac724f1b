// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The time axis of the timing diagram: where its ticks stand and what their
// labels say, as a plain function of the visible stretch and the width, so
// that the rules can be checked without a window. One unit for the whole
// view, chosen from the visible span (µs, ms, s); German decimal comma; no
// trailing zeros; ticks at 1, 2 or 5 times a power of ten, far enough apart
// that no label touches the next; a label that would stick out of the plot
// is left out.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace forms::diagram {

enum class TimeUnit { Us, Ms, S };

// The unit a view of `spanUs` writes its times in: µs below 10 ms, ms below
// 10 s, else s.
[[nodiscard]] TimeUnit unitFor(double spanUs);

// `us` in `unit` with at most `decimals` digits after the comma, trailing
// zeros dropped: "1,25 ms", "3 s", "-0,5 µs".
[[nodiscard]] QString timeText(double us, TimeUnit unit, int decimals);

// The digits after the comma that show a step of `stepUs` in `unit`.
[[nodiscard]] int decimalsFor(double stepUs, TimeUnit unit);

// The stretch between two markers and its frequency, as the diagram shows
// it: "Δt = 1,25 ms  (800 Hz)"; the time to `resolutionUs` (a pixel), the
// frequency to three digits; without a frequency where Δt is 0.
[[nodiscard]] QString measurementText(double deltaUs, double resolutionUs);

// A frequency to three digits in Hz, kHz or MHz: "800 Hz", "6,67 Hz", "1,5 kHz".
[[nodiscard]] QString frequencyText(double hz);

struct AxisTick {
    double us = 0;  // the tick's time
    int x = 0;      // its pixel, 0 at the plot's left edge
    QString label;  // empty where left out
    int labelLeft = 0;
    int labelWidth = 0;
};

struct TimeAxis {
    TimeUnit unit = TimeUnit::Ms;
    double stepUs = 0;
    std::vector<AxisTick> ticks; // in the order of time, all within 0 … width
};

// The width a text takes in the axis's font.
using TextWidth = std::function<int(const QString &)>;

// The ticks between `fromUs` at pixel 0 and the plot's right edge at `width`,
// at `usPerPixel`; a label stands right of its tick.
[[nodiscard]] TimeAxis timeAxis(double fromUs, double usPerPixel, int width, const TextWidth &textWidth);

} // namespace forms::diagram
