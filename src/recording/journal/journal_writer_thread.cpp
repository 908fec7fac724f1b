// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The writer's thread: it takes the queue in turns, writes it behind the
// last line, makes it durable with the header's counts behind it, and sees
// that its file is still the one under its name.
#include "recording/journal/journal_io.h"
#include "recording/journal/journal_writer.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

void JournalWriter::fail(int error)
{
    const std::lock_guard lock(m_mutex);
    m_failure.store(error, std::memory_order_release);
    m_pending.clear();
    m_synced.notify_all();
}

int JournalWriter::checkName() const
{
    struct stat open {}, named {};
    if (::fstat(m_fd.get(), &open) != 0)
        return errno;
    if (open.st_nlink == 0)
        return ENOENT; // removed, or its folder with it
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        return errno == ENOENT ? ENOENT : 0; // another cause (a lost permission) is no proof
    return named.st_dev == m_device && named.st_ino == m_inode ? 0 : ENOENT; // another file under its name
}

bool JournalWriter::writeBatch(const std::string &batch, std::size_t rows)
{
    const std::size_t length = lineLength(m_version);
    if (const int error = writeJournalBytes(m_fd.get(), batch.data(), batch.size(), off_t(m_headerLength + m_linesWritten * length))) {
        fail(error);
        return false;
    }
    m_linesWritten += batch.size() / length;
    m_written.fetch_add(rows, std::memory_order_acq_rel);
    return true;
}

// Written only behind a sync of the lines they count: the header never
// counts more than the disk holds.
bool JournalWriter::writeCounts(const JournalCounts &counts)
{
    if (m_countsAt == 0 || counts == m_counts)
        return true;
    const std::string field = countsField(counts, m_version);
    if (const int error = writeJournalBytes(m_fd.get(), field.data(), field.size(), off_t(m_countsAt))) {
        fail(error);
        return false;
    }
    m_counts = counts;
    return true;
}

void JournalWriter::run(bool syncFolder)
{
    // A new file's name is durable only once its folder is.
    if (syncFolder)
        if (const int error = syncFoldersOf(m_path))
            fail(error);
    auto lastSync = std::chrono::steady_clock::now();
    Turn turn;
    while (takeTurn(turn)) {
        if (m_failure.load() == 0)
            if (const int error = checkName())
                fail(error);
        if (m_failure.load() == 0)
            writeTurn(turn, lastSync);
        if (turn.stop)
            return;
    }
}

bool JournalWriter::takeTurn(Turn &turn)
{
    turn.batch.clear();
    std::unique_lock lock(m_mutex);
    const auto due = [this] { return m_stop || m_syncWanted || m_savedWanted || m_pending.size() >= kWakeAt; };
    // Nothing queued and everything durable (a paused recording): a
    // wake-up a second, to see that the file is still there.
    m_idle = m_pending.empty() && m_linesDurable >= m_lines && !due();
    if (m_idle)
        m_wake.wait_for(lock, kSyncEvery, [&] { return !m_idle || due(); });
    else
        m_wake.wait_for(lock, kWriteEvery, due);
    m_idle = false;
    // The two buffers take turns with the queue and keep their room: no
    // allocation per batch once both have grown.
    turn.batch.swap(m_pending);
    turn.rows = std::exchange(m_pendingRows, 0);
    turn.writes = std::exchange(m_pendingWrites, 0);
    turn.gaps = std::exchange(m_pendingGaps, 0);
    turn.saved = std::exchange(m_savedWanted, std::nullopt);
    turn.target = m_appended;
    turn.lines = m_lines;
    turn.syncWanted = std::exchange(m_syncWanted, false) || m_stop;
    turn.stop = m_stop;
    return !m_discard;
}

void JournalWriter::writeTurn(const Turn &turn, std::chrono::steady_clock::time_point &lastSync)
{
    if (!turn.batch.empty() && !writeBatch(turn.batch, turn.rows))
        return;
    m_fileWrites += turn.writes;
    m_fileGaps += turn.gaps;
    if (turn.saved)
        m_savedNow = *turn.saved;
    const auto now = std::chrono::steady_clock::now();
    if ((m_linesDurable < turn.lines && (turn.syncWanted || now - lastSync >= kSyncEvery)) || turn.saved) {
        if (makeDurable(turn))
            lastSync = now;
    } else if (turn.syncWanted) {
        const std::lock_guard lock(m_mutex);
        m_synced.notify_all();
    }
}

bool JournalWriter::makeDurable(const Turn &turn)
{
    if (::fdatasync(m_fd.get()) != 0) {
        fail(errno);
        return false;
    }
    // The counts behind the lines they count; a new saved count at once,
    // the others with the next sync.
    if (!writeCounts({m_savedNow, m_fileWrites, m_fileGaps}) || (turn.saved && ::fdatasync(m_fd.get()) != 0)) {
        if (m_failure.load() == 0)
            fail(errno);
        return false;
    }
    const std::lock_guard lock(m_mutex);
    m_durable.store(turn.target, std::memory_order_release);
    m_linesDurable = turn.lines;
    m_synced.notify_all();
    return true;
}

} // namespace recording
