// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// RunPlayer: owns the seven timers Timer1 … Timer7 and plays the runs of
// kRuns on them: start, pause ("Stop"), resume ("Weiter"), cancel, and the
// speed bar's intervals. Each timer keeps its own interval.
//
// A counting step goes through the value field's text, whose change handler
// writes the port; only the random step also writes the port directly.
#pragma once

#include "forms/runs.h"
#include "toolkit/time/timer.h"

#include <QObject>
#include <array>
#include <functional>

namespace toolkit {
class Button;
class SpinEdit;
} // namespace toolkit

namespace forms {

class RunPlayer : public QObject {
    Q_OBJECT

public:
    // `field` is the value field, `cancel` the button whose click ends a run,
    // `showStatus` refreshes the port status after the random step's write.
    RunPlayer(toolkit::SpinEdit &field, toolkit::Button &cancel, std::function<void()> showStatus,
              QObject *parent);

    // Enables the run's first phase, then gives each of its phases the start interval.
    void start(Run run);
    // Stops the run's timers, keeping the phase that was running for resume().
    void pause(Run run);
    // Starts the phase that pause() stopped, if any.
    void resume();
    // Stops all seven timers.
    void cancel();

    // Sets the interval of all seven timers.
    void setInterval(int milliseconds);
    // Sets the interval of the timers that count; the random run keeps its own.
    void setFastInterval();

    // Runs `step` (a start, a tick, a cancel); where the port fails in it, the
    // run ends as the cancel button ends it before the fault goes on, and a
    // second fault on the way is not passed on, so the user sees one box.
    void endOnPortFault(const std::function<void()> &step);

private:
    void tick(const RunPhases &run, std::size_t phase);
    void randomStep();
    [[nodiscard]] toolkit::Timer &timer(int index) { return m_timers[static_cast<std::size_t>(index)]; }

    toolkit::SpinEdit &m_field;
    toolkit::Button &m_cancel;
    std::function<void()> m_showStatus;
    std::array<toolkit::Timer, kTimerCount> m_timers;
    toolkit::Timer *m_paused = nullptr;
};

} // namespace forms
