// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/diagram/time_view.h"

#include <algorithm>
#include <cmath>

namespace forms::diagram {

namespace {

// An empty recording shows one second.
constexpr double kEmptySpanUs = 1e6;

} // namespace

void TimeView::setWidth(int pixels)
{
    // At least one pixel, so `show` and `fitRange` never divide by zero. All fits again; any other
    // mode is clamped again by `set`.
    m_width = std::max(1, pixels);
    if (m_mode == Mode::All)
        fitRange();
    else
        set(m_fromUs, m_usPerPixel);
}

// Only stores the end; the view is clamped again by the next `set`, `grow` or fit.
void TimeView::setEnd(double lastUs) { m_endUs = std::max(0.0, lastUs); }

void TimeView::set(double fromUs, double usPerPixel)
{
    m_usPerPixel = std::clamp(usPerPixel, kMinUsPerPixel, kMaxUsPerPixel);
    // Where the span is longer than the recording, the view starts at 0.
    m_fromUs = std::clamp(fromUs, 0.0, std::max(0.0, m_endUs - spanUs()));
    // `set` never gives All; a view reaching the end follows it.
    m_mode = toUs() >= m_endUs ? Mode::Follow : Mode::Free;
}

void TimeView::show(double fromUs, double toUs)
{
    if (toUs < fromUs)
        std::swap(fromUs, toUs);
    set(fromUs, (toUs - fromUs) / m_width);
}

void TimeView::zoom(double factor, double x)
{
    x = std::clamp(x, 0.0, double(m_width));
    // The time under `x` stays under `x`. Example: `x` 100 at 2 µs a pixel from 0 is 200 µs; zoom
    // 0,5 gives 1 µs a pixel from 100 µs.
    const double us = usAt(x);
    const double perPixel = std::clamp(m_usPerPixel * factor, kMinUsPerPixel, kMaxUsPerPixel);
    set(us - x * perPixel, perPixel);
}

void TimeView::fitAll()
{
    m_mode = Mode::All;
    fitRange();
}

void TimeView::fitRange()
{
    m_fromUs = 0;
    // An empty recording spreads `kEmptySpanUs` over the width.
    m_usPerPixel = std::clamp((m_endUs > 0 ? m_endUs : kEmptySpanUs) / m_width, kMinUsPerPixel, kMaxUsPerPixel);
}

int TimeView::grow(double lastUs)
{
    const double before = m_endUs;
    setEnd(lastUs);
    switch (m_mode) {
    case Mode::All:
        fitRange();
        return 0;
    case Mode::Free:
        return 0;
    case Mode::Follow:
        break;
    }
    // An emptied recording begins anew.
    if (m_endUs < before) {
        m_fromUs = std::clamp(m_fromUs, 0.0, std::max(0.0, m_endUs - spanUs()));
        return 0;
    }
    const double beyond = m_endUs - toUs();
    if (beyond <= 0)
        return 0;
    // Only whole pixels are shifted. Example: 2,5 µs beyond the edge at 1 µs a pixel shifts 3
    // pixels and moves the view 3 µs on.
    const int shift = int(std::ceil(beyond / m_usPerPixel));
    m_fromUs += shift * m_usPerPixel;
    return shift;
}

} // namespace forms::diagram
