// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal.h"

#include "os/error_text.h"
#include "recording/journal/journal_format.h"
#include "recording/journal/journal_reader.h"
#include "os/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace recording {

namespace {

QString stateFolder(const QString &home) { return QDir(home).filePath(QStringLiteral(".local/state/velkan")); }

QString accountHome()
{
    const passwd *account = ::getpwuid(::getuid());
    return account && account->pw_dir && *account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

// The file open with an exclusive lock, or nothing where another holds it.
os::UniqueFd lockedFile(const QString &path, int flags)
{
    os::UniqueFd fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW));
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fd.reset();
    return fd;
}

} // namespace

QString journalFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(xdg))
        return QDir(xdg).filePath(QStringLiteral("velkan"));
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return stateFolder(home);
    const QString account = accountHome();
    return QDir::isAbsolutePath(account) ? stateFolder(account) : QString();
}

QStringList leftJournals(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QStringList left;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1StringView(kJournalSuffix)}, QDir::Files,
                                   QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const os::UniqueFd held = lockedFile(entry.filePath(), O_RDONLY);
        if (!held)
            continue;
        // One whose rows were all saved (or given up) before its process
        // ended holds nothing to recover: it goes, under the lock.
        try {
            const JournalReader reader(entry.filePath());
            if (!reader.foreign() && reader.savedRows() >= reader.size()) {
                ::unlink(QFile::encodeName(entry.filePath()).constData());
                continue;
            }
        } catch (const JournalError &) {
            // Not readable as a journal: named as what it is by the one who offers it.
        }
        left << entry.filePath();
    }
    return left;
}

void discardJournal(const QString &path)
{
    const os::UniqueFd fd = lockedFile(path, O_RDONLY);
    if (!fd)
        throw JournalError(errno == EWOULDBLOCK || errno == 0
                               ? QStringLiteral("Das Journal „%1“ wird von einem anderen laufenden Programm benutzt.").arg(path)
                               : QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.")
                                     .arg(path, QString::fromStdString(os::errorText(errno))));
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht löschen: %2.")
                               .arg(path, QString::fromStdString(os::errorText(errno))));
}

} // namespace recording
