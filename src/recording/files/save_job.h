// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A save on a thread of its own, so that readings go on while a long
// recording is written. It saves the rows as they stood when it began: their
// number and columns are fixed then, and the writes and gaps a .vcd needs are
// copied; the rows themselves are read through their source as the writer
// goes, while the recording adds more behind them. It tells how many rows are
// written, and it can be cancelled: the next block of rows then reads as
// failed, the writer gives up and its temporary file goes, the target stays
// as it was.
#pragma once

#include "recording/files/csv_writer.h"
#include "recording/gap_list.h"
#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace recording {

class SaveJob {
public:
    enum class End { Saved, Cancelled, Failed };
    struct Outcome {
        End end = End::Saved;
        QString message; // German, ready to be shown, where it failed
    };

    // Begins saving the first rows.size() rows to `path` by its suffix
    // (saveBySuffix). `rows` must stay readable until the job has ended, and
    // no row below that count may change; `csvSaves` is the recording's,
    // copied, and given back by takeCsvSaves().
    SaveJob(const QString &path, const SampleSource &rows, const WriteLog &writes, const GapList &gaps,
            const CsvSaves &csvSaves);
    // Cancels a job still running and waits for it.
    ~SaveJob();
    SaveJob(const SaveJob &) = delete;
    SaveJob &operator=(const SaveJob &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }
    // The rows it saves, and how many of them are written (read) so far.
    [[nodiscard]] std::size_t rows() const { return m_rows; }
    [[nodiscard]] std::size_t rowsDone() const;
    // Since it began; once finished, from its beginning to its end.
    [[nodiscard]] std::chrono::steady_clock::duration running() const;
    [[nodiscard]] bool finished() const { return m_finished.load(std::memory_order_acquire); }

    // Asks the writer to stop at its next block of rows.
    void cancel();
    // Waits for the end; the outcome.
    Outcome wait();
    // The .csv files the recording went to, with this save's (where it put
    // its rows in place, even if it failed after).
    [[nodiscard]] CsvSaves takeCsvSaves();

private:
    class Snapshot;
    void run();

    QString m_path;
    std::size_t m_rows;
    std::unique_ptr<Snapshot> m_snapshot;
    WriteLog m_writes;
    GapList m_gaps;
    CsvSaves m_csvSaves;
    Outcome m_outcome;
    std::chrono::steady_clock::time_point m_began;
    std::chrono::steady_clock::time_point m_ended; // written before m_finished
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace recording
