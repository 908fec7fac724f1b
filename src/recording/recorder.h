// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording of status bytes, with the data lines' byte, the control
// register and the ACK count beside each: started, paused and continued,
// emptied; with "only changes" a reading is kept only when its status byte,
// data byte or control register differs from the last one kept. It knows
// which of its samples have not been saved yet.
//
// Beside the rows it keeps the data register's writes during the recording
// and its gaps: where a reading came more than one interval late, the
// stretch from the reading before to it is a gap, for what happened on the
// lines there is unknown.
//
// With a journal folder, each recording's rows go to a journal there as they
// come (JournalWriter): memory holds only the rows not yet in the file and a
// short tail, older rows are read back from the file. Where the journal
// cannot be written, the recording goes on in memory alone.
#pragma once

#include "recording/gap_list.h"
#include "recording/journal/journal_writer.h"
#include "recording/sample.h"
#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace recording {

class Recorder : public SampleSource {
public:
    using Clock = std::chrono::steady_clock;

    Recorder() = default;
    // A journal whose rows are all saved (or given up) is removed; one with
    // unsaved rows is made durable and left for the next start to offer.
    ~Recorder() override;
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Keeps each recording begun from now on in a journal in `folder`, whose
    // header names `portName`; an empty folder keeps them in memory only.
    void useJournal(const QString &folder, const QString &portName);

    // Begins a recording, or continues the paused one: times still count from
    // its first beginning, so a pause shows as a gap.
    void start(Clock::time_point now);
    // Pauses; the journal is made durable soon, without waiting for the disk.
    void stop();
    // Empties the recording and removes its journal; the next start begins a new one.
    void clear();

    [[nodiscard]] bool recording() const { return m_recording; }
    // The time since the recording began, in µs, for what is kept beside its
    // samples (the data register's writes); none before it began.
    [[nodiscard]] std::optional<std::int64_t> elapsedUs(Clock::time_point now) const;
    void setOnlyChanges(bool onlyChanges) { m_onlyChanges = onlyChanges; }
    [[nodiscard]] bool onlyChanges() const { return m_onlyChanges; }

    // The time between readings; a reading later than one interval beyond
    // its due time makes a gap. 0 (the default) marks no gaps.
    void setInterval(std::chrono::microseconds interval) { m_interval = interval; }

    // Offers a reading; returns whether it was kept. Nothing is kept while
    // the recording is not running. With "only changes", a reading that is
    // not kept still counts as made: it ends no gap of its own.
    bool add(std::uint8_t status, Clock::time_point now, std::int32_t msOfDay, const LineState &lines = {});

    // A write of the data register at `elapsedUs` of the recording: kept
    // and journaled while the recording runs, else dropped.
    void addWrite(std::int64_t elapsedUs, std::uint8_t value);
    [[nodiscard]] const WriteLog &writes() const { return m_writes; }
    [[nodiscard]] const GapList &gaps() const { return m_gaps; }

    [[nodiscard]] std::size_t size() const override { return m_size; }
    [[nodiscard]] bool read(std::size_t first, std::span<Sample> out) const override;
    [[nodiscard]] Columns columns() const override { return m_columns; }
    // All samples, copied: for callers that do not read through SampleSource yet.
    [[nodiscard]] std::vector<Sample> samples() const;
    [[nodiscard]] bool unsaved() const { return m_savedCount != m_size; }
    // The first `count` samples are saved (or given up by the user).
    // The journal notes it, so that a journal left with every row saved is
    // not offered again.
    void markSaved(std::size_t count);

    // Takes over a journal left by another run as this recording, paused and
    // unsaved; new rows are appended to it. The current recording is
    // emptied first. Throws JournalError (another process holds it, it is of
    // another version, the file cannot be read or written).
    void recover(const QString &path, const ScanProgress &progress = {});

    // Waits until every row so far is durable in the journal; false without
    // a working journal.
    bool makeDurable();
    // Where every row is saved: removes the journal now, for an ending that
    // may not destroy the recorder (an exit handler); the rows stay readable.
    void endJournalIfSaved();
    // The journal's file, while the recording has one that works.
    [[nodiscard]] QString journalPath() const;
    // Why the journal stopped, once: for the one box that says so.
    [[nodiscard]] std::optional<QString> takeJournalProblem();

private:
    void begin(Clock::time_point now);
    void checkJournal();
    void trimTail();
    void dropJournal();
    void noteReading(std::int64_t elapsedUs);

    std::size_t m_size = 0;
    std::size_t m_tailFirst = 0; // the row m_tail begins with; those before are in the journal
    std::vector<Sample> m_tail;
    std::optional<Sample> m_last;
    Columns m_columns;
    Clock::time_point m_begin;
    bool m_begun = false;
    bool m_recording = false;
    bool m_onlyChanges = false;
    std::size_t m_savedCount = 0;
    WriteLog m_writes;
    GapList m_gaps;
    std::chrono::microseconds m_interval{0};
    std::optional<std::int64_t> m_lastReadingUs; // of the running stretch; none after a pause

    QString m_journalFolder;
    QString m_portName;
    std::unique_ptr<JournalWriter> m_journal;
    bool m_journalWorks = false;
    std::optional<QString> m_journalProblem;
};

} // namespace recording
