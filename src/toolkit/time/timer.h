// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A timer with the rules the windows rely on: 1000 ms until set, disabled until
// enabled; setting the enabled flag or the interval to the value it already has
// does nothing, a real change of either restarts the period.
// Ticks fall on a fixed grid from the start of the period, to the microsecond:
// the deadline is an absolute time on the monotonic clock (a timerfd watched by
// the event loop, so ticks also arrive inside modal boxes), and a tick that
// comes late does not push the later ones back, so a long run does not drift.
// After a stall (a stopped process, a busy handler, a suspended machine) the
// grid points that passed meanwhile get no tick, instead of being caught up in
// a burst. Every tick waits until half an interval after the previous tick's
// handler returned if its grid point comes sooner, so two ticks' work is never
// closer than half the interval, also right after a tick that was only a
// little late; a tick that is merely late costs no step.
#pragma once

#include "toolkit/exceptions/event.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace toolkit {

class Timer : public QObject {
    Q_OBJECT

public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    [[nodiscard]] bool enabled() const { return m_enabled; }
    // Raises "Nicht genügend Timer verfügbar" where the system has no timer left.
    void setEnabled(bool enabled);

    [[nodiscard]] int interval() const { return m_interval; }
    void setInterval(int milliseconds);

    // Milliseconds until the next tick; -1 while the timer does not run.
    [[nodiscard]] int remainingTime() const;

    Event<> onTimer;

    // Now on the clock the deadlines are set on, in nanoseconds.
    [[nodiscard]] static std::int64_t clockNs();

private:
    class Clock;

    void restart();
    void expired();
    void armFor(std::int64_t deadline);
    void disarm();
    void setRunning(bool running);
    [[nodiscard]] std::int64_t intervalNs() const;

    std::unique_ptr<Clock> m_clock; // made on the first start
    bool m_enabled = false;
    bool m_running = false;
    int m_interval = 1000;
    std::int64_t m_anchor = 0;  // start of the current period grid, ns on CLOCK_MONOTONIC
    std::int64_t m_ticks = 0;   // grid points passed since the anchor
    std::int64_t m_next = 0;    // the armed deadline
    unsigned m_generation = 0;  // counts restarts, to notice one made by a handler
};

} // namespace toolkit
