// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The runs played tick by tick from the run table.
#include "forms/run_player.h"

#include "port/port.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/random/random.h"
#include "toolkit/widgets/spin_edit.h"
#include "toolkit/conversion/str_to_int.h"

namespace forms {

RunPlayer::RunPlayer(toolkit::SpinEdit &field, toolkit::Button &cancel, std::function<void()> showStatus,
                     QObject *parent)
    : QObject(parent), m_field(field), m_cancel(cancel), m_showStatus(std::move(showStatus))
{
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        m_timers[i].setParent(this);
        m_timers[i].setObjectName(QStringLiteral("Timer%1").arg(i + 1));
    }
    for (const RunPhases &run : kRuns)
        for (std::size_t phase = 0; phase < run.count; ++phase)
            timer(run.phases[phase].timer).onTimer.connect([this, &run, phase] {
                endOnPortFault([this, &run, phase] { tick(run, phase); });
            });
}

void RunPlayer::start(Run run)
{
    const RunPhases &phases = phasesOf(run);
    m_paused = nullptr;
    timer(phases.phases[0].timer).setEnabled(true);
    // Every phase starts at the speed the bar shows, whatever an earlier run
    // left in its timer.
    for (const Phase &phase : phases.all())
        timer(phase.timer).setInterval(speed::kStartInterval);
}

void RunPlayer::pause(Run run)
{
    const auto phases = phasesOf(run).all();
    for (const Phase &phase : phases)
        if (timer(phase.timer).enabled())
            m_paused = &timer(phase.timer);
    for (const Phase &phase : phases)
        timer(phase.timer).setEnabled(false);
}

void RunPlayer::resume()
{
    if (m_paused)
        m_paused->setEnabled(true);
    m_paused = nullptr;
}

void RunPlayer::cancel()
{
    for (toolkit::Timer &each : m_timers)
        each.setEnabled(false);
    m_paused = nullptr;
}

void RunPlayer::setInterval(int milliseconds)
{
    for (toolkit::Timer &each : m_timers)
        each.setInterval(milliseconds);
}

void RunPlayer::setFastInterval()
{
    for (int i = 0; i < kTimerCount; ++i)
        if (counts(i))
            timer(i).setInterval(speed::kFastInterval);
}

void RunPlayer::endOnPortFault(const std::function<void()> &step)
{
    try {
        step();
    } catch (const port::PortError &) {
        try {
            m_cancel.performClick();
        } catch (const port::PortError &) {
            // Only the first fault is shown.
        }
        throw;
    }
}

// Assigning the text the field already holds runs no change handler, so a
// step that repeats the field's number writes nothing.
void RunPlayer::tick(const RunPhases &run, std::size_t index)
{
    const Phase &phase = run.phases[index];
    if (phase.step == 0) {
        randomStep();
        return;
    }
    const int next = toolkit::StrToInt(m_field.text()) + phase.step;
    m_field.assign(toolkit::IntToStr(next));
    if (!phase.reached(next))
        return;
    switch (phase.atLimit) {
    case AtLimit::HandOver:
        timer(phase.timer).setEnabled(false);
        timer(run.phases[(index + 1) % run.count].timer).setEnabled(true);
        break;
    case AtLimit::Wrap:
        m_field.assign(QStringLiteral("0"));
        break;
    case AtLimit::Finish:
        // The timers stop before the box opens, so no tick arrives while it is open.
        for (const Phase &each : run.all())
            timer(each.timer).setEnabled(false);
        m_field.assign(QStringLiteral("0"));
        toolkit::showInformation(QString::fromUtf16(kFinishedCaption), QString::fromUtf16(phase.finishedText));
        m_cancel.performClick();
        break;
    case AtLimit::Never:
        break;
    }
}

// "Zufall": a value from 0 to 254, drawn with a fresh seed from the clock, goes
// to the port directly and then through the field, which writes it once more
// unless the field shows it already. This is the runs' one direct write.
void RunPlayer::randomStep()
{
    toolkit::Randomize();
    const int value = toolkit::Random(255);
    PortOut(port::kDataRegister, value);
    m_showStatus();
    m_field.assign(toolkit::IntToStr(value));
}

} // namespace forms
