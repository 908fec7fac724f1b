// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/time/timer.h"

#include "os/unique_fd.h"

#include <QSocketNotifier>
#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <sys/timerfd.h>
#include <unistd.h>

namespace toolkit {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerS = 1'000'000'000;

} // namespace

std::int64_t Timer::clockNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNsPerS + now.tv_nsec;
}

void Timer::setRunning(bool running) { m_running = running; }

// The timerfd of one timer and its watch in the event loop.
class Timer::Clock {
public:
    explicit Clock(Timer *owner)
        : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (!m_fd)
            throw std::runtime_error("Nicht genügend Timer verfügbar");
        m_notifier = std::make_unique<QSocketNotifier>(m_fd.get(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, owner, &Timer::expired);
    }
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;

    // Fires once at the absolute time `deadline` (a time since boot, never 0),
    // or stops with 0. Either way an expiry not yet read is forgotten.
    void set(std::int64_t deadline) const
    {
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(deadline / kNsPerS);
        spec.it_value.tv_nsec = long(deadline % kNsPerS);
        timerfd_settime(m_fd.get(), TFD_TIMER_ABSTIME, &spec, nullptr);
    }

    // True when the deadline has passed since it was set; reading clears it.
    [[nodiscard]] bool consume() const
    {
        std::uint64_t expirations = 0;
        return ::read(m_fd.get(), &expirations, sizeof expirations) == sizeof expirations && expirations > 0;
    }

private:
    // The watch goes before the descriptor it watches is closed.
    os::UniqueFd m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

Timer::Timer(QObject *parent) : QObject(parent) {}

Timer::~Timer() { setRunning(false); }

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void Timer::setInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    restart();
}

std::int64_t Timer::intervalNs() const { return std::int64_t(m_interval) * kNsPerMs; }

int Timer::remainingTime() const
{
    if (!m_running)
        return -1;
    const std::int64_t left = m_next - clockNs();
    return left <= 0 ? 0 : int((left + kNsPerMs / 2) / kNsPerMs);
}

void Timer::restart()
{
    ++m_generation;
    // An interval of 0 or less never ticks.
    if (!m_enabled || m_interval <= 0) {
        disarm();
        return;
    }
    if (!m_clock)
        m_clock = std::make_unique<Clock>(this);
    m_anchor = clockNs();
    m_ticks = 1;
    armFor(m_anchor + intervalNs());
}

void Timer::expired()
{
    // A deadline changed or stopped after the event loop saw it pass has
    // nothing to read: no tick.
    if (!m_clock->consume() || !m_running)
        return;
    const std::int64_t firedAt = clockNs();
    const std::int64_t period = intervalNs();
    const unsigned generation = m_generation;
    setRunning(false);
    onTimer.dispatch();
    // The handler may have stopped or restarted this timer itself.
    if (generation != m_generation || !m_enabled)
        return;
    const std::int64_t doneAt = clockNs();
    // The next point of the grid after this tick: points that passed before
    // this tick fired are dropped, not fired in a burst, and a tick that is
    // merely late costs no step and adds no drift.
    m_ticks = std::max(m_ticks + 1, (firedAt - m_anchor) / period + 1);
    std::int64_t deadline = m_anchor + m_ticks * period;
    // The next tick waits until half an interval after this handler returned
    // where its grid point comes sooner: after a stall, but also after a tick
    // that came only a little late and whose work, delayed too, ended close
    // to the next point. Measured from the return, the spacing holds for
    // whatever the handler did, however it was delayed. A tick on time whose
    // handler is quick is not held back, so the grid stays.
    armFor(std::max(deadline, doneAt + period / 2));
}

void Timer::armFor(std::int64_t deadline)
{
    m_next = deadline;
    setRunning(true);
    m_clock->set(deadline);
}

void Timer::disarm()
{
    setRunning(false);
    if (m_clock)
        m_clock->set(0);
}

} // namespace toolkit
