// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/kept_frame.h"

#include "toolkit/widgets/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace toolkit {

namespace {

// A frame moved or resized is written once the user has let go of it.
constexpr int kSettleMs = 500;

[[nodiscard]] QSettings settings() { return QSettings(QStringLiteral("velkan"), QStringLiteral("velkan")); }

[[nodiscard]] std::optional<QRect> storedFrame(const QString &key)
{
    const QVariant kept = settings().value(key);
    if (!kept.isValid())
        return std::nullopt;
    const QRect frame = kept.toRect();
    return frame.isValid() ? std::optional(frame) : std::nullopt;
}

// The free area of the screen that shows `point`, or of the window's own
// screen where no screen does (the one it stood on is gone).
[[nodiscard]] QRect availableAround(const QWidget &window, QPoint point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The inside frame (top left of the frame, inside size) for `stored` or
// `wanted` placed by the on-screen rule with the window's frame around it.
[[nodiscard]] QRect placed(const QWidget &window, std::optional<QRect> stored, QSize wanted)
{
    const QMargins frame = expectedFrame(window);
    const QPoint around = stored ? stored->center() : window.pos();
    const QRect available = availableAround(window, around);
    if (available.isEmpty())
        return stored ? *stored : QRect(window.pos(), wanted);
    const std::optional<QRect> outer =
        stored ? std::optional(QRect(stored->topLeft(), stored->size().grownBy(frame))) : std::nullopt;
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize()).grownBy(frame);
    const QRect fitted = keptOnScreen(outer, wanted.grownBy(frame), available, minimum);
    return {fitted.topLeft(), fitted.size().shrunkBy(frame)};
}

} // namespace

QRect keptOnScreen(std::optional<QRect> stored, QSize wanted, const QRect &available, QSize minimum)
{
    const bool kept = stored && stored->isValid();
    QRect frame = kept ? *stored : QRect(QPoint(), wanted);
    frame.setSize(frame.size().boundedTo(available.size()).expandedTo(minimum));
    if (!kept)
        frame.moveCenter(available.center());
    frame.moveTopLeft(fittedPosition(frame.topLeft(), frame.size(), available));
    return frame;
}

KeptFrame::KeptFrame(QWidget &window, QString key) : QObject(&window), m_window(window), m_key(std::move(key))
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(kSettleMs);
    connect(&m_soon, &QTimer::timeout, this, &KeptFrame::write);
    window.installEventFilter(this);
}

// Destroyed with its window, which is no longer whole then: what a move or
// resize left unwritten is written from the frame noted with it.
KeptFrame::~KeptFrame()
{
    if (m_soon.isActive())
        write();
}

std::optional<QRect> KeptFrame::restored(const QWidget &window, const QString &key)
{
    const std::optional<QRect> stored = storedFrame(key);
    if (!stored)
        return std::nullopt;
    return placed(window, stored, stored->size());
}

void KeptFrame::restore(QWidget &window, const QString &key, QSize wanted)
{
    const QRect frame = placed(window, storedFrame(key), wanted);
    window.resize(frame.size());
    window.move(frame.topLeft());
}

void KeptFrame::keep()
{
    note();
    m_soon.stop();
    write();
}

// A maximised or minimised window keeps the frame the user gave it before.
void KeptFrame::note()
{
    if (m_window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    m_frame = QRect(m_window.pos(), m_window.size());
}

void KeptFrame::write() const
{
    if (m_frame.isValid())
        settings().setValue(m_key, m_frame);
}

bool KeptFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        m_shown = true;
        note();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_shown && m_window.isVisible()) {
            note();
            m_soon.start();
        }
        break;
    case QEvent::Hide:
    case QEvent::Close:
        if (m_shown) {
            m_soon.stop();
            write();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
