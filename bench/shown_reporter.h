// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The start probes' one report: "shown <peak memory in KiB>" once the first
// window is on screen and painted, then the end of the event loop.
#pragma once

#include "process_figures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>

// Waits for the first expose of a window of the application and reports once
// the event that exposed it, with the painting it starts, has been handled.
class ShownReporter : public QObject {
public:
    ShownReporter() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *window = qobject_cast<QWindow *>(watched);
        if (!m_seen && window && event->type() == QEvent::Expose && window->isExposed()) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                std::printf("shown %lld\n", statusKb("VmHWM"));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};
