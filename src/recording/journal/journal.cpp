// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal.h"

#include "os/error_text.h"
#include "recording/journal/journal_format.h"
#include "recording/journal/row_index.h"
#include "os/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

// Turns an errno value into the text that the German messages below put after their colon.
QString errorText(int error) { return QString::fromStdString(os::errorText(error)); }

// The fallback below a home folder, for when XDG_STATE_HOME gives no absolute path.
QString stateFolder(const QString &home) { return QDir(home).filePath(QStringLiteral(".local/state/velkan")); }

QString accountHome()
{
    // getpwuid may give no entry, or one with a null or empty home; each of these yields an empty
    // string, which journalFolder then rejects as not absolute.
    const passwd *account = ::getpwuid(::getuid());
    return account && account->pw_dir && *account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

// The file open with an exclusive lock, or nothing where another holds it.
os::UniqueFd lockedFile(const QString &path, int flags)
{
    // O_NOFOLLOW refuses a symbolic link at the path itself, and O_CLOEXEC keeps the descriptor
    // out of child processes.
    os::UniqueFd fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW));
    // LOCK_NB fails at once while a live writer holds its flock, instead of waiting for it; the
    // descriptor is then closed, so an empty result means either held or not openable.
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fd.reset();
    return fd;
}

} // namespace

QString journalFolder()
{
    // A relative or empty XDG_STATE_HOME is ignored and the lookup falls through to HOME.
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(xdg))
        return QDir(xdg).filePath(QStringLiteral("velkan"));
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return stateFolder(home);
    const QString account = accountHome();
    return QDir::isAbsolutePath(account) ? stateFolder(account) : QString();
}

JournalSummary summarizeJournal(const QString &path)
{
    // Opened without a lock: leftJournalSummaries calls this while it already holds one on the
    // file.
    const os::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, errorText(errno)));
    // One byte beyond kMaxHeaderLength, so that parseHeader can still find the newline of a header
    // that is exactly kMaxHeaderLength bytes long.
    std::vector<char> head(kMaxHeaderLength + 1);
    // A file shorter than the buffer gives fewer bytes; parseHeader then finds no newline and the
    // summary stays unreadable.
    const ssize_t got = readJournalBytes(fd.get(), head.data(), head.size(), 0);
    if (got < 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht lesen: %2.").arg(path, errorText(errno)));
    JournalSummary summary;
    summary.path = path;
    const auto parsed = parseHeader(std::span<const char>(head.data(), std::size_t(got)));
    // No header line of ours: the summary carries only the path, with readable false.
    if (!parsed)
        return summary;
    const JournalHeader &header = parsed->header;
    summary.started = header.started;
    summary.version = header.version;
    summary.kind = header.kind;
    summary.readable = readable(header);
    if (!summary.readable)
        return summary;
    const std::size_t size = std::size_t(std::max<off_t>(info.st_size, 0));
    const std::size_t lines = size > parsed->length ? (size - parsed->length) / lineLength(header.version) : 0;
    const JournalCounts counts = header.countsSound ? header.counts : JournalCounts{};
    const std::size_t others = counts.writes + counts.gaps;
    // Example: 100 lines, 5 writes and 2 gaps give 93 rows; counts of 120 beyond the 100 lines are
    // ignored and all 100 lines are taken as rows.
    summary.rows = others <= lines ? lines - others : lines;
    // A count beyond the lines is spoilt: nothing is taken as saved.
    const std::size_t saved = counts.saved <= summary.rows ? counts.saved : 0;
    summary.unsaved = summary.rows - saved;
    summary.writes = counts.writes > 0;
    // Spoilt counts read as zero, so a journal of zero rows would match without the countsSound
    // test and be deleted.
    summary.allSaved = header.countsSound && counts.saved == summary.rows;
    summary.damaged = !header.countsSound || (size > parsed->length && (size - parsed->length) % lineLength(header.version) != 0);
    return summary;
}

std::vector<JournalSummary> leftJournalSummaries(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    std::vector<JournalSummary> left;
    // QDir::Time sorts newest first; Reversed turns that into oldest first.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1StringView(kJournalSuffix)}, QDir::Files,
                                   QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        // The lock lasts until `held` goes out of scope at the end of the iteration, so the
        // summary and any removal happen while it is held.
        const os::UniqueFd held = lockedFile(entry.filePath(), O_RDONLY);
        if (!held)
            continue;
        JournalSummary summary;
        // Set before the try, so that a summary that throws still leaves the path, with readable
        // false.
        summary.path = entry.filePath();
        try {
            summary = summarizeJournal(entry.filePath());
        } catch (const JournalError &) {
            // Not readable as a journal: named as what it is by the one who offers it.
        }
        // One whose rows were all saved (or given up) before its process
        // ended holds nothing to recover: it goes, under the lock.
        if (summary.readable && summary.allSaved) {
            (void)removeDurably(entry.filePath());
            continue;
        }
        left.push_back(summary);
    }
    return left;
}

QStringList leftJournals(const QString &folder)
{
    QStringList paths;
    for (const JournalSummary &summary : leftJournalSummaries(folder))
        paths << summary.path;
    return paths;
}

int removeDurably(const QString &path)
{
    // The unlink alone may not survive a power cut; the fsync of the folder below makes the
    // removal of the name durable.
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return errno;
    const os::UniqueFd folder(
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The unlink has already succeeded here, so a nonzero result can come back while the file is
    // gone.
    if (!folder || ::fsync(folder.get()) != 0)
        return errno;
    return 0;
}

void discardJournal(const QString &path)
{
    // The lock makes sure that no live writer is using the journal while it is removed.
    const os::UniqueFd fd = lockedFile(path, O_RDONLY);
    if (!fd)
        throw JournalError(errno == EWOULDBLOCK || errno == 0
                               ? QStringLiteral("Das Journal „%1“ wird von einem anderen laufenden Programm benutzt.").arg(path)
                               : QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, errorText(errno)));
    // An error is thrown only while the file still exists, so a failed folder sync after a
    // successful unlink passes quietly.
    if (const int error = removeDurably(path); error != 0 && QFileInfo::exists(path))
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht löschen: %2.").arg(path, errorText(error)));
}

} // namespace recording
