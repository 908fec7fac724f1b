/*
 * Runs a grid-aligned timer on a single-shot precise QTimer re-armed after each tick. restart sets
 * the anchor and zeroes the tick count; tick dispatches onTimer, then aims at the next grid point,
 * which armFor turns into a millisecond wait. m_generation lets tick notice a restart made by its
 * handler.
 */
#include "toolkit/timer.h"

namespace toolkit {

namespace {

constexpr std::chrono::milliseconds kLongestCatchUp{1000};

} // namespace

Timer::Timer(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
}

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

void Timer::restart()
{
    ++m_generation;
    // An interval of 0 or less never ticks.
    if (!m_enabled || m_interval <= 0) {
        m_timer.stop();
        return;
    }
    m_anchor = Clock::now();
    m_ticks = 0;
    armFor(m_anchor + std::chrono::milliseconds(m_interval));
}

void Timer::tick()
{
    const unsigned generation = m_generation;
    ++m_ticks;
    onTimer.dispatch();
    // The handler may have stopped or restarted this timer itself.
    if (generation != m_generation || !m_enabled)
        return;
    // With anchor 0 and interval 100, the first tick makes m_ticks 1, so the next deadline is 200.
    Clock::time_point next = m_anchor + m_ticks * std::chrono::milliseconds(m_interval) +
                             std::chrono::milliseconds(m_interval);
    const Clock::time_point now = Clock::now();
    // A grid point up to a second overdue is armed with zero wait; beyond that, the grid restarts
    // from now.
    if (now - next > kLongestCatchUp) {
        m_anchor = now;
        m_ticks = 0;
        next = now + std::chrono::milliseconds(m_interval);
    }
    armFor(next);
}

void Timer::armFor(Clock::time_point deadline)
{
    using namespace std::chrono;
    const auto wait = duration_cast<microseconds>(deadline - Clock::now());
    // Nearest whole millisecond; an overdue tick comes at once.
    m_timer.start(std::max<long long>(0, (wait.count() + 500) / 1000));
}

} // namespace toolkit
