// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Giving the focus back to a window's control when the window comes back.
#include "toolkit/widgets/focus_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace toolkit {

FocusKeeper::FocusKeeper(QWidget &window) : QObject(&window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    window.installEventFilter(this);
}

void FocusKeeper::focusMoved(QWidget *now)
{
    if (now && m_window.isVisible() && now->window() == &m_window)
        m_kept = now;
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::WindowActivate && m_kept && m_kept->isVisibleTo(&m_window) &&
        m_kept->isEnabled() && QApplication::focusWidget() != m_kept)
        m_kept->setFocus(Qt::ActiveWindowFocusReason);
    return QObject::eventFilter(watched, event);
}

} // namespace toolkit
