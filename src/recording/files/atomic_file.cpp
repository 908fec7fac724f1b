// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/atomic_file.h"

#include "os/error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <climits>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

QString describeError(int error)
{
    // A save's own words where they say more than the general text: ENOENT
    // there means the folder is gone, EISDIR that a folder has the name.
    const char *text = nullptr;
    switch (error) {
    case EACCES:
    case EPERM:
        text = "Zugriff verweigert";
        break;
    case ENOSPC:
        text = "kein Platz mehr auf dem Datenträger";
        break;
    case EDQUOT:
        text = "Speicherkontingent erschöpft";
        break;
    case EROFS:
        text = "der Datenträger ist schreibgeschützt";
        break;
    case ENOENT:
    case ENOTDIR:
        text = "der Ordner ist nicht vorhanden";
        break;
    case EISDIR:
        text = "das Ziel ist ein Ordner";
        break;
    case ENAMETOOLONG:
        text = "der Name ist zu lang";
        break;
    default:
        return QString::fromStdString(os::errorText(error));
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text), QString::fromStdString(os::errorName(error)));
}

namespace {

// The file a save through `path` lands in: where a symbolic link points,
// followed link by link (a relative one from the link's own folder), also
// when the last one points to a file not made yet. Saving replaces the file
// by a rename, which would otherwise put a plain file in place of the link
// and leave the file it points to unchanged.
[[nodiscard]] QString followLinks(const QString &path, int &error)
{
    QString current = path;
    for (int links = 0; links < 40; ++links) {
        const QByteArray name = QFile::encodeName(current);
        struct stat status {};
        if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlink(name.constData(), target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size()) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return {};
        }
        const QString next = QFile::decodeName(QByteArray(target.data(), length));
        current = QDir::isAbsolutePath(next) ? next : QFileInfo(current).dir().filePath(next);
    }
    error = ELOOP;
    return {};
}

AtomicFile::SyncFunction &folderSync()
{
    static AtomicFile::SyncFunction sync = ::fsync;
    return sync;
}

} // namespace

AtomicFile::SyncFunction AtomicFile::setFolderSync(SyncFunction sync)
{
    const SyncFunction previous = folderSync();
    folderSync() = sync ? sync : ::fsync;
    return previous;
}

AtomicFile::AtomicFile(const QString &target) : m_shown(target)
{
    int error = 0;
    m_target = followLinks(target, error);
    if (m_target.isEmpty())
        fail(error);
    // Only a regular file is replaced: a device (a link to /dev/full), a pipe
    // or a socket would lose its kind and what it stands for.
    struct stat existing {};
    if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode))
            fail(EISDIR);
        throw SaveError(message(QStringLiteral("das Ziel ist keine gewöhnliche Datei")));
    }
    const QFileInfo info(m_target);
    // A short hidden name in the target's folder, so that the rename stays on
    // one file system and a target name of up to 255 bytes still fits.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".velkan-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        m_temporary = info.dir().filePath(name);
        // 0666 less the umask, as for any new file.
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return;
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void AtomicFile::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += written;
        left -= written;
    }
}

void AtomicFile::closeDescriptor()
{
    if (m_fd >= 0 && ::close(m_fd) != 0) {
        m_fd = -1;
        fail(errno);
    }
    m_fd = -1;
}

bool AtomicFile::commit(Existing existingTarget)
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const QByteArray target = QFile::encodeName(m_target);
    if (m_fd < 0) {
        m_fd = ::open(temporary.constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(errno);
    }
    // A replaced file keeps its owner and group where the process may give
    // them (root, or a member of the group), then its permissions, which a
    // change of owner would clear of the set-ID bits.
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Where neither is allowed, the file is the user's own, as any new one.
        if (::fchown(m_fd, existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(m_fd, uid_t(-1), existing.st_gid) != 0)
            errno = 0;
        if (::fchmod(m_fd, existing.st_mode & 07777) != 0)
            fail(errno);
    }
    if (::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (existingTarget == Existing::Keep) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
            m_committed = true;
            syncFolder();
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            fail(errno);
        // A file system without the exclusive rename: check, then rename.
        if (QFileInfo::exists(m_target))
            return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        fail(errno);
    m_committed = true;
    syncFolder();
    return true;
}

void AtomicFile::syncFolder() const
{
    // The rename is an entry of the folder: until the folder is on the disk, a
    // power cut may bring back the old file or none.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // EINVAL: a file system whose folders cannot be synced by themselves.
        if (folderSync()(fd) != 0 && errno != EINVAL)
            error = errno;
        ::close(fd);
    }
    if (error != 0)
        throw SaveError(message(QStringLiteral("die Datei ist geschrieben, aber ihr Ordner ließ sich nicht "
                                               "auf den Datenträger bringen: %1")
                                    .arg(describeError(error))));
}

QString AtomicFile::message(const QString &cause) const
{
    return QStringLiteral("Die Aufzeichnung konnte nicht als „%1“ gespeichert werden: %2.")
        .arg(QFileInfo(m_shown).fileName(), cause);
}

void AtomicFile::fail(int error) const { throw SaveError(message(describeError(error))); }

} // namespace recording
