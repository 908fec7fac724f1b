// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Writes a recording's rows to its journal on a thread of its own: append()
// only queues the line (a short lock, never the disk), the thread writes what
// is queued every 200 ms and makes it durable (fdatasync) at least once a
// second and whenever asked; with nothing to do (a paused recording) it
// sleeps until a row or a request comes. A disk that fails (full, gone, read-only) stops
// the writer for good; failure() then names the cause. The file is locked
// (flock) for the writer's whole life, so no other process takes it.
#pragma once

#include "recording/gap_list.h"
#include "recording/journal/journal_format.h"
#include "recording/write_log.h"
#include "os/unique_fd.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace recording {

class JournalWriter {
public:
    // A new journal in `folder` (created where missing); throws JournalError.
    static std::unique_ptr<JournalWriter> create(const QString &folder, const QDateTime &started,
                                                 const QString &portName);
    // Takes over the left journal at `path`: locks it, finds its whole rows,
    // cuts off the torn or spoilt tail behind them; new rows follow them.
    // Throws JournalError, also where another process holds the journal or
    // it is of another version.
    struct Adopted {
        std::unique_ptr<JournalWriter> writer;
        std::size_t rows = 0;
        Columns columns;
        std::optional<Sample> last;
        QDateTime started;
        WriteLog writes;          // the data register's writes kept with the rows
        GapList gaps;             // the stretches without a reading
        std::size_t badLines = 0; // lines skipped as damaged
        int version = 0;          // the journal's format; 1 keeps no writes
    };
    static Adopted adopt(const QString &path);

    // Writes what is queued, makes it durable and closes the file; the file stays.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Queues a row; nothing once the writer has failed.
    void append(const Sample &sample);
    // Queues a write of the data register made during the recording.
    void appendWrite(std::int64_t elapsedUs, std::uint8_t value);
    // Queues a stretch without a reading.
    void appendGap(const Gap &gap);
    // Asks for the queued rows to be made durable soon, without waiting.
    void requestSync();
    // Waits until every row appended so far is durable; false where the
    // writer has failed.
    bool waitDurable();
    // Notes in the header that the first `count` rows are saved (or given
    // up), durably at the thread's next turn: a journal left with all its
    // rows saved is not offered again.
    void markSaved(std::size_t count);
    // Ends the journal as a recording that needs no recovery: stops the
    // writer and removes the file (once); readRows() still reads it.
    void remove();

    // Rows in the file, readable with readRows().
    [[nodiscard]] std::size_t written() const { return m_written.load(std::memory_order_acquire); }
    // Rows made durable.
    [[nodiscard]] std::size_t durable() const { return m_durable.load(std::memory_order_acquire); }
    // The errno that stopped the writer.
    [[nodiscard]] std::optional<int> failure() const;
    // Reads rows below written(); false where the file cannot be read.
    bool readRows(std::size_t first, std::span<Sample> out) const;
    [[nodiscard]] QString path() const { return m_path; }

private:
    JournalWriter(QString path, os::UniqueFd fd, std::size_t headerLength, std::size_t savedAt, std::size_t rows,
                  bool syncFolder);
    void run(bool syncFolder);
    void fail(int error);

    QString m_path;
    os::UniqueFd m_fd;
    std::size_t m_headerLength;
    std::size_t m_savedAt; // the header's saved count, 0 without one

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // the thread: rows, a sync asked for, the end
    std::condition_variable m_synced;  // waitDurable(): the thread made rows durable or failed
    std::string m_pending;             // formatted lines not yet handed to the thread
    std::size_t m_appended;            // rows appended in all, written or not
    bool m_syncWanted = false;
    bool m_idle = false; // the thread waits for work without a timeout
    std::optional<std::size_t> m_savedWanted; // a saved count to write into the header
    bool m_stop = false;
    bool m_discard = false;
    bool m_removed = false;
    std::atomic<int> m_failure{0};
    std::atomic<std::size_t> m_written;
    std::atomic<std::size_t> m_durable;
    mutable std::vector<char> m_readBuffer; // for readRows, on the reading thread only
    std::thread m_thread;
};

} // namespace recording
