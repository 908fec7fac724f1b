// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_writer.h"

#include "recording/journal/journal.h"
#include "recording/journal/journal_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

std::unique_ptr<JournalWriter> JournalWriter::create(const QString &folderPath, const QDateTime &started,
                                                     const QString &portName, JournalKind kind)
{
    if (folderPath.isEmpty())
        throw JournalError(QStringLiteral("Es gibt keinen Ordner für das Journal (HOME ist nicht gesetzt)."));
    const QDir folder(folderPath);
    // The parents as the user's other folders, the journal's own for the user
    // alone: the rows may say what a machine did and when.
    (void)QDir().mkpath(QFileInfo(folderPath).absolutePath());
    // The folder is made with mkdir and mode 0700 so that it gets that mode; a folder that already
    // exists is taken as it is, with its mode unchanged.
    if (::mkdir(QFile::encodeName(folderPath).constData(), 0700) != 0 && errno != EEXIST)
        throw JournalError(
            QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen: %2.").arg(folderPath, journalErrorText(errno)));
    const QString stem = QStringLiteral("%1-%2-%3")
                             .arg(kind == JournalKind::Capture ? QStringLiteral("erfassung")
                                                               : QStringLiteral("aufzeichnung"))
                             .arg(started.toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    os::UniqueFd fd;
    QString path;
    // Names are tried as the stem alone, then with -2, -3 and so on; O_EXCL never takes over an
    // existing file and O_NOFOLLOW takes no link. The error is thrown once 101 names are in use.
    for (int n = 1; !fd; ++n) {
        path = folder.filePath(n == 1 ? stem + QLatin1StringView(kJournalSuffix)
                                      : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(QLatin1StringView(kJournalSuffix)));
        fd.reset(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd && (errno != EEXIST || n > 100))
            throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht anlegen: %2.").arg(path, journalErrorText(errno)));
    }
    // The lock is exclusive and does not wait, and it lasts as long as the descriptor is open. A
    // file that cannot be locked or whose header cannot be written is unlinked, so no empty
    // journal is left.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(path).constData());
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht sperren: %2.").arg(path, journalErrorText(error)));
    }
    const std::string header = headerLine(started, portName, kJournalVersion, kind);
    if (const int error = writeJournalBytes(fd.get(), header.data(), header.size(), 0)) {
        ::unlink(QFile::encodeName(path).constData());
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht schreiben: %2.").arg(path, journalErrorText(error)));
    }
    try {
        JournalFacts facts;
        facts.headerLength = header.size();
        // The counts begin right behind ";saved=" in the header just written, 7 characters past
        // its start.
        facts.countsAt = header.find(";saved=") + 7;
        return std::unique_ptr<JournalWriter>(
            new JournalWriter(path, std::move(fd), facts, RowIndex(kJournalVersion), true));
    } catch (const JournalError &) {
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
}

JournalWriter::JournalWriter(QString path, os::UniqueFd fd, const JournalFacts &facts, RowIndex index, bool syncFolder)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_headerLength(facts.headerLength), m_countsAt(facts.countsAt),
      m_version(facts.version), m_index(std::move(index)), m_lines(facts.lines),
      m_lastRowUs(facts.last ? facts.last->elapsedUs : 0), m_linesWritten(facts.lines),
      m_fileWrites(facts.counts.writes), m_fileGaps(facts.counts.gaps), m_savedNow(facts.counts.saved),
      m_appended(facts.rows), m_written(facts.rows), m_durable(facts.rows), m_linesDurable(facts.lines)
{
    // The header as it stands may be spoilt: the first sync writes sound counts.
    m_counts = {std::size_t(-1), 0, 0};
    // Device and inode of the open file, left at their defaults where fstat fails.
    struct stat info {};
    if (::fstat(m_fd.get(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    // The thread starts only after every member above is set.
    try {
        m_thread = std::thread([this, syncFolder] { run(syncFolder); });
    } catch (const std::system_error &error) { // no thread to be had (a limit of processes or memory)
        throw JournalError(QStringLiteral("Für das Journal „%1“ lässt sich kein Thread starten: %2.")
                               .arg(m_path, journalErrorText(error.code().value())));
    }
}

JournalWriter::~JournalWriter()
{
    {
        // m_stop is set under the lock so the thread cannot miss it between checking and waiting;
        // notify_all reaches the thread and any caller in waitDurable.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void JournalWriter::append(const Sample &sample)
{
    if (m_failure.load(std::memory_order_relaxed) != 0)
        return;
    // A row back in time would be skipped on reading as damaged: it is kept
    // at the last row's time instead (the recorder's times do not go back).
    Sample row = sample;
    // With the last row at 5000 µs, a sample at 4990 µs is written at 5000; the last row's time
    // before this one goes with the line to the index.
    row.elapsedUs = std::max(row.elapsedUs, m_lastRowUs);
    queue(formatLine(row, m_version), std::exchange(m_lastRowUs, row.elapsedUs));
}

void JournalWriter::appendWrite(std::int64_t elapsedUs, std::uint8_t value)
{
    // Version 1 lines have no kind for writes or gaps, so these are dropped there, as every line
    // is once a failure is set.
    if (m_version == kFirstJournalVersion || m_failure.load(std::memory_order_relaxed) != 0)
        return;
    queue(formatWrite({elapsedUs, value}));
}

void JournalWriter::appendGap(const Gap &gap)
{
    if (m_version == kFirstJournalVersion || m_failure.load(std::memory_order_relaxed) != 0)
        return;
    queue(formatGap(gap));
}

void JournalWriter::queue(const std::string &line, std::optional<std::int64_t> rowAfterUs)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        // Past kMaxPending bytes the queue is given up, not grown: the failure becomes ENOBUFS,
        // the waiting lines are lost and every waitDurable is woken to see it.
        if (m_pending.size() >= kMaxPending) {
            m_failure.store(ENOBUFS, std::memory_order_release); // the disk does not keep up
            m_pending.clear();
            m_synced.notify_all();
            return;
        }
        m_pending.append(line);
        if (rowAfterUs) {
            // The row's number and line slot are given out here, under the lock, so the index and
            // the order in m_pending agree.
            m_index.add(m_appended, m_lines, *rowAfterUs);
            ++m_appended;
            ++m_pendingRows;
        } else {
            // Lines that are not rows begin with W or G.
            ++(line[0] == 'W' ? m_pendingWrites : m_pendingGaps);
        }
        ++m_lines;
        // The thread sleeps long while there is nothing to do; the first line wakes it.
        wake = std::exchange(m_idle, false) ||
               (m_pending.size() >= kWakeAt && m_pending.size() - line.size() < kWakeAt);
    }
    // Besides the first line after idling, the thread is woken once, when the bytes pending cross
    // kWakeAt, and not for each line after that; the notify is made outside the lock.
    if (wake)
        m_wake.notify_one();
}

void JournalWriter::requestSync()
{
    {
        const std::lock_guard lock(m_mutex);
        m_syncWanted = true;
    }
    m_wake.notify_one();
}

void JournalWriter::markSaved(std::size_t count)
{
    // With no place for the counts known (0) there is nothing to rewrite.
    if (m_countsAt == 0)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_savedWanted = count;
    }
    m_wake.notify_one();
}

bool JournalWriter::waitDurable()
{
    std::unique_lock lock(m_mutex);
    // Every line so far: the writes behind the last row too.
    const std::size_t target = m_lines;
    m_syncWanted = true;
    m_wake.notify_one();
    // Woken through m_synced; returns false where a failure or a stop came before the durable
    // lines reached target.
    m_synced.wait(lock, [&] { return m_linesDurable >= target || m_failure.load() != 0 || m_stop; });
    return m_failure.load() == 0 && m_linesDurable >= target;
}

void JournalWriter::remove()
{
    {
        const std::lock_guard lock(m_mutex);
        // Unlike the destructor, this drops the lines still pending, and the file is removed only
        // once, however often remove is called.
        m_stop = true;
        m_discard = true;
        m_pending.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (!std::exchange(m_removed, true))
        (void)removeDurably(m_path);
}

std::optional<int> JournalWriter::failure() const
{
    const int error = m_failure.load(std::memory_order_acquire);
    // An errno of 0 means no failure, so it is never reported.
    return error ? std::optional<int>(error) : std::nullopt;
}

bool JournalWriter::readRows(std::size_t first, std::span<Sample> out) const
{
    // m_readMutex lets one reader at a time use m_readBuffer; the index maps row numbers to line
    // slots, since writes and gaps sit between the rows.
    const std::lock_guard lock(m_readMutex);
    return m_index.read(m_fd.get(), m_headerLength, first, out, m_readBuffer);
}

} // namespace recording
