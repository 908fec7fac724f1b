// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/paint/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <ctime>

namespace toolkit {

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
constexpr double kFallbackRefreshHz = 60;
// Drawing takes at most 1 / kCostShare of the time.
constexpr qint64 kCostShare = 8;

// Now on the monotonic clock, which the timers' deadlines are set on too.
[[nodiscard]] qint64 clockNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

[[nodiscard]] bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

} // namespace

void FramePacer::attach(QWidget *window) { new FramePacer(window); }

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window)
{
    m_due.setSingleShot(true);
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, &FramePacer::paintWhenDue);
    window->installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
}

qint64 FramePacer::spacingNs() const
{
    const QScreen *screen = m_window->screen();
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : kFallbackRefreshHz;
    return std::max(qint64(1e9 / hz), kCostShare * m_paintCost);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type())) {
        m_inputSeen = true;
        if (m_pending)
            m_due.start(0);
        return false;
    }
    if (watched == m_window && event->type() == QEvent::UpdateRequest && !m_painting) {
        defer();
        return true;
    }
    return false;
}

// Qt asks for one repaint of the window and then waits for it: holding the
// request back keeps all later changes in that one repaint. The controls ask
// for their repaints with update(), which Qt posts, so the request comes
// after the handler that made the changes: a step shows whole.
void FramePacer::defer()
{
    m_pending = true;
    paintWhenDue();
}

// How long the pending repaint still waits; 0 or less when it is due.
qint64 FramePacer::waitNs() const { return m_lastPaint + spacingNs() - clockNs(); }

void FramePacer::paintWhenDue()
{
    if (!m_pending)
        return;
    if (m_inputSeen) {
        paint();
        return;
    }
    if (const qint64 wait = waitNs(); wait > 0) {
        m_due.start(int((wait + kNsPerMs - 1) / kNsPerMs));
        return;
    }
    paint();
}

void FramePacer::paint()
{
    m_pending = false;
    m_inputSeen = false;
    m_due.stop();
    m_painting = true;
    const qint64 start = clockNs();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_lastPaint = clockNs();
    m_paintCost = m_lastPaint - start;
    m_painting = false;
}

} // namespace toolkit
