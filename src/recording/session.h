// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One recording of the input window without the window: its rows (the
// recorder, with its journal), the data register's writes, its ACK count,
// the .csv files it went to, and its save. It takes one reading of the port
// at a time; it is started, paused, emptied, restored from a journal left by
// another run, saved on a thread of its own (SaveJob) while readings go on,
// and saved without a user at an unattended end.
//
// While a save runs the recording may go on and take rows; what empties or
// replaces the rows (clear, restore) first cancels the save and waits for it.
#pragma once

#include "recording/ack_counter.h"
#include "recording/files/csv_writer.h"
#include "recording/files/save_job.h"
#include "recording/recorder.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace recording {

// One reading of the port.
struct PortReading {
    std::uint8_t status = 0;
    std::int16_t data = -1; // the data lines' byte read in, -1 while they are outputs
    std::uint8_t control = 0;
    // The interrupts the port counted since the last reading; none where it
    // has no interrupt line (ACK is then counted in the status bytes).
    std::optional<int> interrupts;
};

class Session {
public:
    using Clock = Recorder::Clock;

    Session() = default;
    // Waits for a running save.
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    [[nodiscard]] const Recorder &recorder() const { return m_recorder; }
    [[nodiscard]] Recorder &recorder() { return m_recorder; }
    // The recording's ACK count: from 0 at its beginning, held across pauses.
    [[nodiscard]] const AckCounter &ack() const { return m_ack; }
    [[nodiscard]] bool recording() const { return m_recorder.recording(); }
    [[nodiscard]] bool unsaved() const { return m_recorder.unsaved(); }

    // Begins a recording or continues the paused one; `latch` is the byte
    // the data register holds now, its first write where it changed.
    void start(Clock::time_point now, std::uint8_t latch);
    void pause();
    // Empties the recording (a running save cancelled first).
    void clear();
    // Takes over a journal left by another run, paused and unsaved; throws
    // JournalError. Its ACK count goes on from its last row.
    void restore(const QString &path, const ScanProgress &progress = {});
    // A reading, kept while the recording runs; `latch` as at start().
    void take(const PortReading &reading, Clock::time_point now, std::int32_t msOfDay, std::uint8_t latch);
    // A write of the data register, kept while the recording runs.
    void noteWrite(std::uint8_t value, Clock::time_point at);
    // The rows given up by the user: nothing is unsaved any more.
    void giveUp() { m_recorder.markSaved(m_recorder.size()); }

    // Begins saving the rows there are now to `path` (its suffix names the
    // format); the journal is asked to be durable soon. A save still running
    // is waited for first.
    void beginSave(const QString &path);
    // A save begun and not yet ended by endSave().
    [[nodiscard]] bool saving() const { return m_save != nullptr; }
    [[nodiscard]] const SaveJob *save() const { return m_save.get(); }
    void cancelSave();
    // Waits for the running save and ends it: on success its rows are
    // saved. None without a save.
    std::optional<SaveJob::Outcome> endSave();
    // The unsaved recording saved where an unattended end saves it, after a
    // running save; the file's path, none where nothing was unsaved.
    // Throws SaveError.
    std::optional<QString> saveUnattended(const QDateTime &now);

private:
    void abandonSave();

    Recorder m_recorder;
    AckCounter m_ack;
    // Where the recording went as .csv, so that saving it there again adds
    // only the rows since.
    CsvSaves m_csvSaves;
    std::unique_ptr<SaveJob> m_save;
};

} // namespace recording
