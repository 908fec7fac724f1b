// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The stretch of time the timing diagram shows: where it begins, how much
// time a pixel stands for, and whether it shows the whole recording, follows
// its end or stays where the user put it. Times in µs, pixels counted from
// the left edge of the lanes.
#pragma once

namespace forms::diagram {

class TimeView {
public:
    // All: the whole recording in view. Follow: the scale kept, the end at
    // the right edge. Free: where the user put it.
    enum class Mode { All, Follow, Free };

    // The finest view: 100 pixels a µs; the coarsest: a day a pixel.
    static constexpr double kMinUsPerPixel = 0.01;
    static constexpr double kMaxUsPerPixel = 86'400e6;

    // The lanes' width in pixels and the recording's last time: the view is
    // kept within them.
    void setWidth(int pixels);
    void setEnd(double lastUs);

    [[nodiscard]] double fromUs() const { return m_fromUs; }
    [[nodiscard]] double toUs() const { return m_fromUs + m_usPerPixel * m_width; }
    [[nodiscard]] double spanUs() const { return m_usPerPixel * m_width; }
    [[nodiscard]] double usPerPixel() const { return m_usPerPixel; }
    [[nodiscard]] double endUs() const { return m_endUs; }
    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] Mode mode() const { return m_mode; }
    [[nodiscard]] double usAt(double x) const { return m_fromUs + x * m_usPerPixel; }
    [[nodiscard]] double xAt(double us) const { return (us - m_fromUs) / m_usPerPixel; }

    // Puts the view at fromUs with usPerPixel, kept within the recording; a
    // view that reaches the end follows it.
    void set(double fromUs, double usPerPixel);
    // Shows fromUs … toUs (a dragged region), at least the finest view.
    void show(double fromUs, double toUs);
    // Zooms by `factor` (above 1: out) around the pixel x.
    void zoom(double factor, double x);
    void scrollBy(double pixels) { set(m_fromUs + pixels * m_usPerPixel, m_usPerPixel); }
    // The whole recording (an empty one: a second).
    void fitAll();
    // The recording grew to `lastUs`. All: fitted again. Follow: moved left
    // by whole pixels, so that the pixels kept stand for the same times;
    // returns that shift. Free: unmoved.
    int grow(double lastUs);

private:
    void fitRange();

    int m_width = 1;
    double m_endUs = 0;
    double m_fromUs = 0;
    double m_usPerPixel = 1;
    Mode m_mode = Mode::All;
};

} // namespace forms::diagram
