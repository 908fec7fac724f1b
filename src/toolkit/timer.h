// A timer with the rules the windows rely on: 1000 ms until set, disabled until
// enabled; setting the enabled flag or the interval to the value it already has
// does nothing, a real change of either restarts the period.
// Ticks fall on a fixed grid from the start of the period, precise to the
// millisecond: a tick that comes late does not push the later ones back, so a
// long run does not drift. After a stall of more than a second (a suspended
// machine) the grid starts anew instead of catching up in a burst.
#pragma once

#include "toolkit/event.h"

#include <QObject>
#include <QTimer>
#include <chrono>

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
    using Clock = std::chrono::steady_clock;

    void restart();
    void tick();
    void armFor(Clock::time_point deadline);

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
    Clock::time_point m_anchor; // start of the current period grid
    long long m_ticks = 0;      // ticks since the anchor
    unsigned m_generation = 0;  // counts restarts, to notice one made by a handler
};

} // namespace toolkit
