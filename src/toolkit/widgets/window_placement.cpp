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
    window.move(fitted(framePosition, kGuessedFrame));
    window.installEventFilter(this);
}

// The frame of the size the inside and `frame` give is fitted from `wanted`
// onto the screen's available area; the frame's top left is returned.
QPoint WindowPlacement::fitted(QPoint wanted, const QMargins &frame) const
{
    const QScreen *screen = QGuiApplication::screenAt(wanted);
    if (!screen)
        screen = m_window.screen();
    if (!screen)
        return wanted;
    return fittedPosition(wanted, m_window.size().grownBy(frame), screen->availableGeometry());
}

// Where the window stands as placed, it is fitted from the wanted position with
// the real frame; a window created before it was placed stands with its inside
// where its frame belongs. A window that stands elsewhere was put there by the
// user (-geometry) or the window manager, and is only kept on the screen.
// Where the frame stands is taken from the inside and the frame the window
// manager has told: the widget's own frame position can still lack the frame
// when the window manager framed the window before Qt asked for the frame, and
// a move by it would then leave the window where it is.
void WindowPlacement::fitWithFrame(const QMargins &frame)
{
    const QPoint inside = m_window.geometry().topLeft();
    const QPoint offset{frame.left(), frame.top()};
    const QPoint frameAt = inside - offset;
    const bool asPlaced = frameAt == m_placed || inside == m_placed;
    const QPoint target = fitted(asPlaced ? m_wanted : frameAt, frame);
    if (target != frameAt)
        m_window.setGeometry(QRect(target + offset, m_window.size()));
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
            fitWithFrame(frame);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
