// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Placing a window on the screen's available area, frame included.
#include "toolkit/widgets/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace toolkit {

namespace {

// What a frame of the usual kind takes before the window manager has said:
// a border of 4 pixels and a caption of 23. Only a guess, used to fit the
// window before it is first shown; the real frame is used once known.
constexpr QMargins kGuessedFrame{4, 23, 4, 4};

[[nodiscard]] int fittedCoordinate(int wanted, int extent, int areaStart, int areaExtent)
{
    const int last = areaStart + areaExtent - extent;
    return std::max(areaStart, std::min(wanted, last));
}

[[nodiscard]] QMargins frameOf(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins{};
}

} // namespace

QPoint fittedPosition(QPoint wanted, QSize outer, const QRect &available)
{
    return {fittedCoordinate(wanted.x(), outer.width(), available.x(), available.width()),
            fittedCoordinate(wanted.y(), outer.height(), available.y(), available.height())};
}

QMargins expectedFrame(const QWidget &window)
{
    const QMargins frame = frameOf(window);
    return frame.isNull() ? kGuessedFrame : frame;
}

QSize insideSize(QSize outer, const QMargins &frame)
{
    return {outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom()};
}

WindowPlacement::WindowPlacement(QWidget &window, QPoint framePosition, std::optional<QSize> outerSize)
    : QObject(&window), m_window(window), m_outerSize(outerSize)
{
    if (outerSize)
        window.resize(insideSize(*outerSize, kGuessedFrame));
    // Before the window exists, a window's position is its frame's; where the
    // frame will be is a guess until the window is mapped.
    m_wanted = framePosition;
    window.move(framePosition);
    fit(m_wanted, kGuessedFrame);
    window.installEventFilter(this);
}

// The frame is fitted as the window stands, with the frame it has: the frame's
// size is the inside's and the frame's margins, its top left the position
// (QWidget::pos() is the frame's for a window).
void WindowPlacement::fit(QPoint wanted, const QMargins &frame)
{
    const QScreen *screen = QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = m_window.screen();
    if (!screen)
        return;
    const QSize outer = m_window.size().grownBy(frame);
    const QPoint fitted = fittedPosition(wanted, outer, screen->availableGeometry());
    if (fitted != m_window.pos())
        m_window.move(fitted);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (m_frameKnown)
        return QObject::eventFilter(watched, event);
    if (watched == &m_window && event->type() == QEvent::Show) {
        // Created, still unmapped, and where -geometry put it.
        m_placed = m_window.pos();
        if (QWindow *handle = m_window.windowHandle())
            handle->installEventFilter(this);
    } else if (watched == m_window.windowHandle() && event->type() == QEvent::Expose && m_window.isVisible()) {
        // Mapped: the window manager has placed the window and said how wide
        // its frame is.
        if (const QMargins frame = frameOf(m_window); !frame.isNull()) {
            m_frameKnown = true;
            watched->removeEventFilter(this);
            if (m_outerSize)
                m_window.resize(insideSize(*m_outerSize, frame));
            // Where the window stands as placed, it is fitted from the wanted
            // position with the real frame; a window created before it was
            // placed stands with its inside where its frame belongs. A window
            // that stands elsewhere was put there by the user (-geometry) or
            // the window manager, and is only kept on the screen.
            const bool asPlaced = m_window.pos() == m_placed || m_window.geometry().topLeft() == m_placed;
            fit(asPlaced ? m_wanted : m_window.pos(), frame);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
