// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_writer.h"

#include "os/error_text.h"
#include "recording/journal/journal.h"
#include "recording/journal/journal_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

using namespace std::chrono_literals;

// How often queued rows go to the file, and how often they are made durable.
constexpr auto kWriteEvery = 200ms;
constexpr auto kSyncEvery = 1s;
// A disk that has not taken this much within its time is given up: some
// half an hour of rows at 5 ms.
constexpr std::size_t kMaxPending = 16u << 20;
// Queued bytes that bring the thread before its time: rows come faster than
// 200 ms of them fill (a simulated clock), and the queue stays small.
constexpr std::size_t kWakeAt = 1u << 20;

QString errorText(int error) { return QString::fromStdString(os::errorText(error)); }

// Writes all of `bytes` at `offset`; 0, or the errno.
int writeAll(int fd, const char *bytes, std::size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t done = ::pwrite(fd, bytes, count, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        if (done == 0)
            return EIO;
        bytes += done;
        count -= std::size_t(done);
        offset += done;
    }
    return 0;
}

int syncFolder(const QString &path)
{
    const os::UniqueFd folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return errno;
    return ::fsync(folder.get()) == 0 ? 0 : errno;
}

// The journal's name in its folder, and the folder's in its parent (mkpath
// may just have made it).
int syncFoldersOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const int error = syncFolder(folder))
        return error;
    return syncFolder(QFileInfo(folder).absolutePath());
}

} // namespace

std::unique_ptr<JournalWriter> JournalWriter::create(const QString &folderPath, const QDateTime &started,
                                                     const QString &portName, JournalKind kind)
{
    if (folderPath.isEmpty())
        throw JournalError(QStringLiteral("Es gibt keinen Ordner für das Journal (HOME ist nicht gesetzt)."));
    const QDir folder(folderPath);
    // The parents as the user's other folders, the journal's own for the user
    // alone: the rows may say what a machine did and when.
    (void)QDir().mkpath(QFileInfo(folderPath).absolutePath());
    if (::mkdir(QFile::encodeName(folderPath).constData(), 0700) != 0 && errno != EEXIST)
        throw JournalError(
            QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen: %2.").arg(folderPath, errorText(errno)));
    const QString stem = QStringLiteral("%1-%2-%3")
                             .arg(kind == JournalKind::Capture ? QStringLiteral("erfassung")
                                                               : QStringLiteral("aufzeichnung"))
                             .arg(started.toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    os::UniqueFd fd;
    QString path;
    for (int n = 1; !fd; ++n) {
        path = folder.filePath(n == 1 ? stem + QLatin1StringView(kJournalSuffix)
                                      : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(QLatin1StringView(kJournalSuffix)));
        fd.reset(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd && (errno != EEXIST || n > 100))
            throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht anlegen: %2.").arg(path, errorText(errno)));
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(path).constData());
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht sperren: %2.").arg(path, errorText(error)));
    }
    const std::string header = headerLine(started, portName, kJournalVersion, kind);
    if (const int error = writeAll(fd.get(), header.data(), header.size(), 0)) {
        ::unlink(QFile::encodeName(path).constData());
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht schreiben: %2.").arg(path, errorText(error)));
    }
    try {
        Place place;
        place.headerLength = header.size();
        place.countsAt = header.find(";saved=") + 7;
        return std::unique_ptr<JournalWriter>(
            new JournalWriter(path, std::move(fd), place, RowIndex(kJournalVersion), true));
    } catch (const JournalError &) {
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
}

JournalWriter::Adopted JournalWriter::adopt(const QString &path) { return adopt(path, {}); }

JournalWriter::Adopted JournalWriter::adopt(const QString &path, const ScanProgress &progress)
{
    os::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, errorText(errno)));
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        throw JournalError(errno == EWOULDBLOCK
                               ? QStringLiteral("Das Journal „%1“ wird von einem anderen laufenden Programm benutzt.").arg(path)
                               : QStringLiteral("Das Journal „%1“ lässt sich nicht sperren: %2.").arg(path, errorText(errno)));
    // A journal left by an older version may be readable by others.
    if (::fchmod(fd.get(), 0600) != 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht schützen: %2.").arg(path, errorText(errno)));
    // Read once the lock is held: no other process appends meanwhile.
    JournalReader reader(path, progress);
    if (reader.foreign())
        throw JournalError(
            QStringLiteral("Das Journal „%1“ stammt von einer anderen Version des Programms.").arg(path));
    Adopted adopted;
    adopted.rows = reader.size();
    adopted.columns = reader.columns();
    adopted.last = reader.last();
    adopted.started = reader.started();
    adopted.badLines = reader.badLines();
    adopted.version = reader.version();
    Place place;
    place.headerLength = reader.headerLength();
    place.countsAt = reader.countsAt();
    place.version = reader.version();
    place.rows = reader.size();
    place.lines = reader.lines();
    place.lastRowUs = reader.last() ? reader.last()->elapsedUs : 0;
    place.counts = {reader.savedRows(), reader.writes().size(), reader.gaps().size()};
    JournalScan scan = reader.takeScan();
    adopted.writes = std::move(scan.writes);
    adopted.gaps = std::move(scan.gaps);
    adopted.writer.reset(new JournalWriter(path, std::move(fd), place, std::move(scan.index), false));
    return adopted;
}

JournalWriter::JournalWriter(QString path, os::UniqueFd fd, const Place &place, RowIndex index, bool syncFolder)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_headerLength(place.headerLength), m_countsAt(place.countsAt),
      m_version(place.version), m_index(std::move(index)), m_lines(place.lines), m_lastRowUs(place.lastRowUs),
      m_linesWritten(place.lines), m_fileWrites(place.counts.writes), m_fileGaps(place.counts.gaps),
      m_savedNow(place.counts.saved), m_appended(place.rows), m_written(place.rows), m_durable(place.rows),
      m_linesDurable(place.lines)
{
    // The header as it stands may be spoilt: the first sync writes sound counts.
    m_counts = {std::size_t(-1), 0, 0};
    struct stat info {};
    if (::fstat(m_fd.get(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    try {
        m_thread = std::thread([this, syncFolder] { run(syncFolder); });
    } catch (const std::system_error &error) { // no thread to be had (a limit of processes or memory)
        throw JournalError(QStringLiteral("Für das Journal „%1“ lässt sich kein Thread starten: %2.")
                               .arg(m_path, errorText(error.code().value())));
    }
}

JournalWriter::~JournalWriter()
{
    {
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
    row.elapsedUs = std::max(row.elapsedUs, m_lastRowUs);
    queue(formatLine(row, m_version), std::exchange(m_lastRowUs, row.elapsedUs));
}

void JournalWriter::appendWrite(std::int64_t elapsedUs, std::uint8_t value)
{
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
        if (m_pending.size() >= kMaxPending) {
            m_failure.store(ENOBUFS, std::memory_order_release); // the disk does not keep up
            m_pending.clear();
            m_synced.notify_all();
            return;
        }
        m_pending.append(line);
        if (rowAfterUs) {
            m_index.add(m_appended, m_lines, *rowAfterUs);
            ++m_appended;
            ++m_pendingRows;
        } else {
            ++(line[0] == 'W' ? m_pendingWrites : m_pendingGaps);
        }
        ++m_lines;
        // The thread sleeps long while there is nothing to do; the first line wakes it.
        wake = std::exchange(m_idle, false) ||
               (m_pending.size() >= kWakeAt && m_pending.size() - line.size() < kWakeAt);
    }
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
    m_synced.wait(lock, [&] { return m_linesDurable >= target || m_failure.load() != 0 || m_stop; });
    return m_failure.load() == 0 && m_linesDurable >= target;
}

void JournalWriter::remove()
{
    {
        const std::lock_guard lock(m_mutex);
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
    return error ? std::optional<int>(error) : std::nullopt;
}

bool JournalWriter::readRows(std::size_t first, std::span<Sample> out) const
{
    const std::lock_guard lock(m_readMutex);
    return m_index.read(m_fd.get(), m_headerLength, first, out, m_readBuffer);
}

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
    if (const int error = writeAll(m_fd.get(), batch.data(), batch.size(), off_t(m_headerLength + m_linesWritten * length))) {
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
    if (const int error = writeAll(m_fd.get(), field.data(), field.size(), off_t(m_countsAt))) {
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
    // Two buffers take turns with the queue and keep their room: no
    // allocation per batch once both have grown.
    std::string batch;
    for (;;) {
        batch.clear();
        std::size_t target = 0, lines = 0, rows = 0, writes = 0, gaps = 0;
        bool syncWanted = false;
        bool stop = false;
        std::optional<std::size_t> saved;
        {
            std::unique_lock lock(m_mutex);
            const auto due = [this] {
                return m_stop || m_syncWanted || m_savedWanted || m_pending.size() >= kWakeAt;
            };
            // Nothing queued and everything durable (a paused recording): a
            // wake-up a second, to see that the file is still there.
            m_idle = m_pending.empty() && m_linesDurable >= m_lines && !due();
            if (m_idle)
                m_wake.wait_for(lock, kSyncEvery, [&] { return !m_idle || due(); });
            else
                m_wake.wait_for(lock, kWriteEvery, due);
            m_idle = false;
            batch.swap(m_pending);
            rows = std::exchange(m_pendingRows, 0);
            writes = std::exchange(m_pendingWrites, 0);
            gaps = std::exchange(m_pendingGaps, 0);
            saved = std::exchange(m_savedWanted, std::nullopt);
            target = m_appended;
            lines = m_lines;
            syncWanted = std::exchange(m_syncWanted, false) || m_stop;
            stop = m_stop;
            if (m_discard)
                return;
        }
        if (m_failure.load() == 0)
            if (const int error = checkName())
                fail(error);
        if (m_failure.load() != 0) {
            if (stop)
                return;
            continue;
        }
        if (!batch.empty() && !writeBatch(batch, rows))
            continue;
        m_fileWrites += writes;
        m_fileGaps += gaps;
        if (saved)
            m_savedNow = *saved;
        const auto now = std::chrono::steady_clock::now();
        if ((m_linesDurable < lines && (syncWanted || now - lastSync >= kSyncEvery)) || saved) {
            if (::fdatasync(m_fd.get()) != 0) {
                fail(errno);
                continue;
            }
            lastSync = now;
            // The counts behind the lines they count; a new saved count at
            // once, the others with the next sync.
            if (!writeCounts({m_savedNow, m_fileWrites, m_fileGaps}) || (saved && ::fdatasync(m_fd.get()) != 0)) {
                if (m_failure.load() == 0)
                    fail(errno);
                continue;
            }
            const std::lock_guard lock(m_mutex);
            m_durable.store(target, std::memory_order_release);
            m_linesDurable = lines;
            m_synced.notify_all();
        } else if (syncWanted) {
            const std::lock_guard lock(m_mutex);
            m_synced.notify_all();
        }
        if (stop)
            return;
    }
}

} // namespace recording
