// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A window's place on the screen: its frame's top left at the stored position,
// moved just enough to lie wholly on the screen's available area where it does
// not fit there (a small screen, a large scale factor), and, where an outer
// size is stored, the inside sized so that the frame the window manager draws
// around it (_NET_FRAME_EXTENTS on X) has that size. Until the frame is known
// the window stands as placed; once it is, the window is fitted once more, as
// it then stands, so a position the user gave (-geometry) is kept where it fits.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace toolkit {

// The top left for a frame of `outer` nearest to `wanted` that puts the frame
// wholly inside `available`; a frame larger than the area keeps its top left
// corner (the caption) on it.
[[nodiscard]] QPoint fittedPosition(QPoint wanted, QSize outer, const QRect &available);

// The inside size for the outer size `outer` around a frame of `frame`
// (left, top, right, bottom as QMargins stores them).
[[nodiscard]] QSize insideSize(QSize outer, const QMargins &frame);

// The frame the window manager draws around `window` where it has said so,
// else the usual one as a guess.
[[nodiscard]] QMargins expectedFrame(const QWidget &window);

class WindowPlacement : public QObject {
    Q_OBJECT

public:
    // Places `window`, which it belongs to; call before the window is created.
    WindowPlacement(QWidget &window, QPoint framePosition, std::optional<QSize> outerSize = std::nullopt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] QPoint fitted(QPoint wanted, const QMargins &frame) const;
    void fitWithFrame(const QMargins &frame);

    QWidget &m_window;
    std::optional<QSize> m_outerSize;
    QPoint m_wanted; // the frame's top left asked for
    QPoint m_placed; // and where it was put before the frame was known
    bool m_frameKnown = false;
};

} // namespace toolkit
