// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Writes a recording's rows to its journal on a thread of its own: append()
// only queues the line (a short lock, never the disk), the thread writes what
// is queued every 200 ms and makes it durable (fdatasync) at least once a
// second and whenever asked; with nothing to do (a paused recording) it
// wakes only once a second, to see that its file is still there. A disk that
// fails (full, gone, read-only), or a file removed or replaced under its
// name, stops the writer for good; failure() then names the cause. The file
// is locked (flock) for the writer's whole life, so no other process takes it.
#pragma once

#include "recording/gap_list.h"
#include "recording/journal/journal_format.h"
#include "recording/journal/journal_scan.h"
#include "recording/journal/row_index.h"
#include "recording/write_log.h"
#include "os/unique_fd.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace recording {

// Where a journal's file stands when a writer takes it: what the writer goes
// on from, and what the one who adopts it is told.
struct JournalFacts {
    int version = kJournalVersion; // the journal's format; 1 keeps no writes
    std::size_t headerLength = 0;
    std::size_t countsAt = 0; // where the header's counts stand, 0 without them
    std::size_t rows = 0;
    std::size_t lines = 0;    // the line slots, a torn last one included
    std::optional<Sample> last;
    JournalCounts counts;
};

class JournalWriter {
public:
    // A new journal in `folder` (created where missing), of a recording or a
    // capture; throws JournalError.
    static std::unique_ptr<JournalWriter> create(const QString &folder, const QDateTime &started,
                                                 const QString &portName,
                                                 JournalKind kind = JournalKind::Recording);
    // Takes over the left journal at `path`: locks it, finds its sound rows,
    // writes and gaps, and skips (and counts) its damaged lines; new lines
    // follow all of them, nothing of the file is cut off. A journal of the
    // first format goes on in that format, without writes. Throws
    // JournalError, also where another process holds the journal or it is of
    // another version.
    struct Adopted : JournalFacts {
        std::unique_ptr<JournalWriter> writer;
        Columns columns;
        QDateTime started;
        WriteLog writes;          // the data register's writes kept with the rows
        GapList gaps;             // the stretches without a reading
        std::size_t badLines = 0; // lines skipped as damaged
    };
    static Adopted adopt(const QString &path);
    // As adopt(), telling `progress` how far the reading of the rows is.
    static Adopted adopt(const QString &path, const ScanProgress &progress);

    // Writes what is queued, makes it durable and closes the file; the file stays.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Queues a row; nothing once the writer has failed.
    void append(const Sample &sample);
    // Queues a write of the data register made during the recording (not
    // kept by a journal of the first format).
    void appendWrite(std::int64_t elapsedUs, std::uint8_t value);
    // Queues a stretch without a reading (as appendWrite).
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

    // The format the journal is written in.
    [[nodiscard]] int version() const { return m_version; }

private:
    // How often queued rows go to the file, and how often they are made durable.
    static constexpr std::chrono::milliseconds kWriteEvery{200};
    static constexpr std::chrono::seconds kSyncEvery{1};
    // A disk that has not taken this much within its time is given up: some
    // half an hour of rows at 5 ms.
    static constexpr std::size_t kMaxPending = 16u << 20;
    // Queued bytes that bring the thread before its time: rows come faster
    // than 200 ms of them fill (a simulated clock), and the queue stays small.
    static constexpr std::size_t kWakeAt = 1u << 20;

    // What the thread takes from the queue for one turn, under the lock.
    struct Turn {
        std::string batch; // keeps its room from turn to turn
        std::size_t target = 0, lines = 0, rows = 0, writes = 0, gaps = 0;
        std::optional<std::size_t> saved;
        bool syncWanted = false;
        bool stop = false;
    };

    JournalWriter(QString path, os::UniqueFd fd, const JournalFacts &facts, RowIndex index, bool syncFolder);
    void run(bool syncFolder);
    // Waits for work and takes it; false once the journal is given up.
    bool takeTurn(Turn &turn);
    // Writes a turn's lines, and makes them durable when it is time.
    void writeTurn(const Turn &turn, std::chrono::steady_clock::time_point &lastSync);
    bool makeDurable(const Turn &turn);
    void fail(int error);
    // Queues a line; a row's with the time of the row before it.
    void queue(const std::string &line, std::optional<std::int64_t> rowAfterUs = std::nullopt);
    // Writes one batch of lines and what the header should say; false once failed.
    bool writeBatch(const std::string &batch, std::size_t rows);
    bool writeCounts(const JournalCounts &counts);
    // Whether the file is still the one under its name.
    [[nodiscard]] int checkName() const;

    QString m_path;
    os::UniqueFd m_fd;
    std::size_t m_headerLength;
    std::size_t m_countsAt;
    int m_version;
    RowIndex m_index;
    std::size_t m_lines;         // lines appended in all (the recording's thread)
    std::int64_t m_lastRowUs;    // the last row's time (the recording's thread)
    std::size_t m_linesWritten;  // lines in the file (the writer's thread)
    JournalCounts m_counts;      // what the header says (the writer's thread)
    std::size_t m_pendingWrites = 0, m_pendingGaps = 0; // of the queue, under m_mutex
    std::size_t m_fileWrites, m_fileGaps;               // in the file (the writer's thread)
    std::size_t m_savedNow;                             // the saved count to keep (the writer's thread)
    std::size_t m_pendingRows = 0;                      // rows in the queue, under m_mutex

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // the thread: rows, a sync asked for, the end
    std::condition_variable m_synced;  // waitDurable(): the thread made rows durable or failed
    std::string m_pending;             // formatted lines not yet handed to the thread
    std::size_t m_appended;            // rows appended in all, written or not
    bool m_syncWanted = false;
    bool m_idle = false; // the thread waits for work without a timeout
    std::optional<std::size_t> m_savedWanted; // a saved count to write into the header
    dev_t m_device = 0; // the file's identity, to tell it from another under its name
    ino_t m_inode = 0;
    bool m_stop = false;
    bool m_discard = false;
    bool m_removed = false;
    std::atomic<int> m_failure{0};
    std::atomic<std::size_t> m_written;
    std::atomic<std::size_t> m_durable;
    std::size_t m_linesDurable; // lines made durable, under m_mutex
    mutable std::mutex m_readMutex;         // readRows from more than one thread
    mutable std::vector<char> m_readBuffer;
    std::thread m_thread;
};

} // namespace recording
