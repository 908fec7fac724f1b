// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/session.h"

#include "recording/files/emergency_save.h"

namespace recording {

Session::~Session() { (void)endSave(); }

void Session::start(Clock::time_point now, std::uint8_t latch)
{
    // A new recording counts ACK from its beginning; one going on after a
    // pause holds its count.
    if (m_recorder.empty())
        m_ack.restart(now);
    else
        m_ack.resume();
    m_recorder.start(now);
    // The byte the register holds at the beginning is the first write (at 0
    // µs); on going on after a pause, the byte then, where writes in the pause
    // changed it (or where the recording was taken over without its writes).
    if (m_recorder.writes().empty() || m_recorder.writes().last().value != latch)
        noteWrite(latch, now);
}

void Session::pause() { m_recorder.stop(); }

void Session::abandonSave()
{
    cancelSave();
    (void)endSave();
}

void Session::clear()
{
    abandonSave();
    m_recorder.clear();
    m_csvSaves.clear();
    m_ack.restart(Clock::now());
}

void Session::restore(const QString &path, const ScanProgress &progress)
{
    abandonSave();
    m_recorder.recover(path, progress);
    // The journal brings its writes (none from a journal of the first
    // format); none of its rows went to a .csv of ours.
    m_csvSaves.clear();
    m_ack.restart(Clock::now(), m_recorder.empty() ? 0 : m_recorder.at(m_recorder.size() - 1).ackPulses);
}

void Session::take(const PortReading &reading, Clock::time_point now, std::int32_t msOfDay, std::uint8_t latch)
{
    if (!m_recorder.recording())
        return;
    if (reading.interrupts)
        m_ack.addInterrupts(*reading.interrupts);
    else
        m_ack.addSample(reading.status);
    m_recorder.add(reading.status, now, msOfDay, {reading.data, reading.control, m_ack.count()});
    // Emptied while running, the recording begins again with this reading:
    // the byte the register holds is its first write, at its beginning.
    if (m_recorder.writes().empty() && m_recorder.size() == 1)
        m_recorder.addWrite(0, latch);
}

void Session::noteWrite(std::uint8_t value, Clock::time_point at)
{
    if (!m_recorder.recording())
        return; // a pause keeps no writes
    if (const auto elapsed = m_recorder.elapsedUs(at))
        m_recorder.addWrite(*elapsed, value);
}

void Session::beginSave(const QString &path)
{
    (void)endSave(); // none should run; should one, it ends first
    // The journal made durable beside the save, not waited for: a sync of
    // a long journal would hold up the readings. The rows as they stand now;
    // later ones stay unsaved.
    m_recorder.requestDurable();
    m_save = std::make_unique<SaveJob>(path, m_recorder, m_recorder.writes(), m_recorder.gaps(), m_csvSaves);
}

void Session::cancelSave()
{
    if (m_save)
        m_save->cancel();
}

std::optional<SaveJob::Outcome> Session::endSave()
{
    if (!m_save)
        return std::nullopt;
    const SaveJob::Outcome outcome = m_save->wait();
    m_csvSaves = m_save->takeCsvSaves();
    if (outcome.end == SaveJob::End::Saved)
        m_recorder.markSaved(m_save->rows());
    m_save.reset();
    return outcome;
}

std::optional<QString> Session::saveUnattended(const QDateTime &now)
{
    (void)endSave();
    if (!m_recorder.unsaved())
        return std::nullopt;
    // The journal first: should the file fail, the next start offers it.
    (void)m_recorder.makeDurable();
    const QString path = saveEmergency(m_recorder, now);
    m_recorder.markSaved(m_recorder.size());
    // Saved: no journal of it is offered at the next start.
    m_recorder.endJournalIfSaved();
    return path;
}

} // namespace recording
