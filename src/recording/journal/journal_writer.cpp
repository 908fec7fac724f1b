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
                                                     const QString &portName)
{
    if (folderPath.isEmpty())
        throw JournalError(QStringLiteral("Es gibt keinen Ordner für das Journal (HOME ist nicht gesetzt)."));
    const QDir folder(folderPath);
    // mkpath tells no cause: the last step again, for its errno.
    if (!folder.mkpath(QStringLiteral(".")) && ::mkdir(QFile::encodeName(folderPath).constData(), 0700) != 0 &&
        errno != EEXIST)
        throw JournalError(
            QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen: %2.").arg(folderPath, errorText(errno)));
    const QString stem = QStringLiteral("aufzeichnung-%1-%2")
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
    const std::string header = headerLine(started, portName);
    if (const int error = writeAll(fd.get(), header.data(), header.size(), 0)) {
        ::unlink(QFile::encodeName(path).constData());
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht schreiben: %2.").arg(path, errorText(error)));
    }
    try {
        const std::size_t savedAt = header.find(";saved=") + 7;
        return std::unique_ptr<JournalWriter>(new JournalWriter(path, std::move(fd), header.size(), savedAt, 0, true));
    } catch (const JournalError &) {
        ::unlink(QFile::encodeName(path).constData());
        throw;
    }
}

JournalWriter::Adopted JournalWriter::adopt(const QString &path)
{
    os::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, errorText(errno)));
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        throw JournalError(errno == EWOULDBLOCK
                               ? QStringLiteral("Das Journal „%1“ wird von einem anderen laufenden Programm benutzt.").arg(path)
                               : QStringLiteral("Das Journal „%1“ lässt sich nicht sperren: %2.").arg(path, errorText(errno)));
    // Read once the lock is held: no other process appends meanwhile.
    const JournalReader reader(path);
    if (reader.foreign())
        throw JournalError(
            QStringLiteral("Das Journal „%1“ stammt von einer anderen Version des Programms.").arg(path));
    const std::size_t rows = reader.size();
    // What follows the whole rows is a torn or spoilt line: new rows go in its place.
    if (::ftruncate(fd.get(), off_t(reader.headerLength() + rows * kLineLength)) != 0 || ::fdatasync(fd.get()) != 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht schreiben: %2.").arg(path, errorText(errno)));
    Adopted adopted;
    adopted.writer.reset(
        new JournalWriter(path, std::move(fd), reader.headerLength(), reader.savedAt(), rows, false));
    adopted.rows = rows;
    adopted.columns = reader.columns();
    adopted.last = reader.last();
    adopted.started = reader.started();
    adopted.version = kJournalVersion;
    return adopted;
}

JournalWriter::JournalWriter(QString path, os::UniqueFd fd, std::size_t headerLength, std::size_t savedAt,
                             std::size_t rows, bool syncFolder)
    : m_path(std::move(path)), m_fd(std::move(fd)), m_headerLength(headerLength), m_savedAt(savedAt),
      m_appended(rows), m_written(rows), m_durable(rows)
{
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

// This format keeps the readings only: the writes and gaps live with the
// recording in memory until the format has lines for them.
void JournalWriter::appendWrite(std::int64_t, std::uint8_t) {}

void JournalWriter::appendGap(const Gap &) {}

void JournalWriter::append(const Sample &sample)
{
    if (m_failure.load(std::memory_order_relaxed) != 0)
        return;
    const JournalLine line = formatLine(sample);
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_pending.size() >= kMaxPending) {
            m_failure.store(ENOBUFS, std::memory_order_release); // the disk does not keep up
            m_pending.clear();
            m_synced.notify_all();
            return;
        }
        m_pending.append(line.data(), line.size());
        ++m_appended;
        // The thread sleeps without a timeout while there is nothing to do;
        // the first row wakes it.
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
    if (m_savedAt == 0)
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
    const std::size_t target = m_appended;
    m_syncWanted = true;
    m_wake.notify_one();
    m_synced.wait(lock, [&] { return m_durable.load() >= target || m_failure.load() != 0 || m_stop; });
    return m_failure.load() == 0 && m_durable.load() >= target;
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
        ::unlink(QFile::encodeName(m_path).constData());
}

std::optional<int> JournalWriter::failure() const
{
    const int error = m_failure.load(std::memory_order_acquire);
    return error ? std::optional<int>(error) : std::nullopt;
}

bool JournalWriter::readRows(std::size_t first, std::span<Sample> out) const
{
    return readJournalRows(m_fd.get(), m_headerLength, first, out, m_readBuffer);
}

void JournalWriter::fail(int error)
{
    const std::lock_guard lock(m_mutex);
    m_failure.store(error, std::memory_order_release);
    m_pending.clear();
    m_synced.notify_all();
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
        std::size_t target = 0;
        bool syncWanted = false;
        bool stop = false;
        std::optional<std::size_t> saved;
        {
            std::unique_lock lock(m_mutex);
            const auto due = [this] {
                return m_stop || m_syncWanted || m_savedWanted || m_pending.size() >= kWakeAt;
            };
            // Nothing queued and everything durable (a paused recording): no
            // wake-ups until a row, a request or the end comes.
            m_idle = m_pending.empty() && m_durable.load() >= m_appended && !due();
            if (m_idle)
                m_wake.wait(lock, [&] { return !m_idle || due(); });
            else
                m_wake.wait_for(lock, kWriteEvery, due);
            m_idle = false;
            batch.swap(m_pending);
            saved = std::exchange(m_savedWanted, std::nullopt);
            target = m_appended;
            syncWanted = std::exchange(m_syncWanted, false) || m_stop;
            stop = m_stop;
            if (m_discard)
                return;
        }
        if (m_failure.load() != 0) {
            if (stop)
                return;
            continue;
        }
        if (!batch.empty()) {
            const std::size_t written = m_written.load();
            if (const int error = writeAll(m_fd.get(), batch.data(), batch.size(),
                                           off_t(m_headerLength + written * kLineLength))) {
                fail(error);
                continue;
            }
            m_written.store(written + batch.size() / kLineLength, std::memory_order_release);
        }
        if (saved) {
            const auto digits = savedDigits(*saved);
            if (const int error = writeAll(m_fd.get(), digits.data(), digits.size(), off_t(m_savedAt))) {
                fail(error);
                continue;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if ((m_durable.load() < target && (syncWanted || now - lastSync >= kSyncEvery)) || saved) {
            if (::fdatasync(m_fd.get()) != 0) {
                fail(errno);
                continue;
            }
            lastSync = now;
            const std::lock_guard lock(m_mutex);
            m_durable.store(target, std::memory_order_release);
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
