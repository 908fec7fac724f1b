// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// Draws a window at most once per display frame. The controls take every new
// text and position at once, so handlers and tests always see the exact state;
// only the repaint that shows it waits until a frame has passed since the last
// one. A window that is costly to draw draws less often still, so that drawing
// takes at most an eighth of the time. User input repaints at once.
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace toolkit {

class FramePacer : public QObject {
    Q_OBJECT

public:
    // Paces the repaints of `window`, a top-level widget, for its lifetime.
    static void attach(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FramePacer(QWidget *window);

    void defer();
    void paintWhenDue();
    [[nodiscard]] qint64 waitNs() const;
    void paint();
    [[nodiscard]] qint64 spacingNs() const;

    QWidget *m_window;
    QTimer m_due;
    qint64 m_lastPaint = 0; // ns on the monotonic clock, when the last repaint ended
    qint64 m_paintCost = 0; // ns the last repaint took
    bool m_pending = false;
    bool m_painting = false;
    bool m_inputSeen = false; // user input since the last repaint
};

} // namespace toolkit
