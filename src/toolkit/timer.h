// A timer with the rules the windows rely on: 1000 ms until set, disabled until
// enabled; setting the enabled flag or the interval to the value it already has
// does nothing, a real change of either restarts the period. Ticks are precise
// to the millisecond and are scheduled from the start of the period, so a long
// run does not drift.
#pragma once

#include "toolkit/event.h"

#include <QObject>
#include <QTimer>

namespace toolkit {

class Timer : public QObject {
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    [[nodiscard]] int interval() const { return m_interval; }
    void setInterval(int milliseconds);

    // Milliseconds until the next tick; -1 while the timer does not run.
    [[nodiscard]] int remainingTime() const { return m_timer.remainingTime(); }

    Event<> onTimer;

private:
    void restart();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
};

} // namespace toolkit
