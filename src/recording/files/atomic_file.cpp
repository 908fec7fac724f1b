// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/atomic_file.h"

#include "os/error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

AtomicFile::AtomicFile(const QString &target) : m_shown(target), m_target(target)
{
    // Only a regular file is replaced: a device (a link to /dev/full), a pipe
    // or a socket would lose its kind and what it stands for.
    if (m_target.refusal() != SaveTarget::Refusal::None)
        throw SaveError(message(m_target.cause()));
    // A short hidden name in the target's folder, so that the rename stays on
    // one file system and a target name of up to 255 bytes still fits.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = QStringLiteral(".velkan-%1.tmp")
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                          .toLatin1();
        // 0666 less the umask, as for any new file.
        m_fd.reset(::openat(m_target.folder(), m_temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (m_fd)
            return;
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST);
}

AtomicFile::~AtomicFile()
{
    m_fd.reset();
    if (!m_committed)
        ::unlinkat(m_target.folder(), m_temporary.constData(), 0);
}

QString AtomicFile::temporaryPath() const
{
    return QDir(m_target.folderPath()).filePath(QString::fromLatin1(m_temporary));
}

void AtomicFile::write(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd.get(), data, static_cast<std::size_t>(left));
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
    // A failed close may be the first word of a failed write (NFS).
    if (m_fd && ::close(m_fd.release()) != 0)
        fail(errno);
}

bool AtomicFile::commit(Existing existingTarget)
{
    const int folder = m_target.folder();
    const char *target = m_target.name().constData();
    if (!m_fd) {
        m_fd.reset(::openat(folder, m_temporary.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!m_fd)
            fail(errno);
    }
    // A replaced file keeps its owner and group where the process may give
    // them (root, or a member of the group), then its permissions, which a
    // change of owner would clear of the set-ID bits.
    struct stat existing {};
    if (::fstatat(folder, target, &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
        // Where neither is allowed, the file is the user's own, as any new one.
        if (::fchown(m_fd.get(), existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(m_fd.get(), uid_t(-1), existing.st_gid) != 0)
            errno = 0;
        if (::fchmod(m_fd.get(), existing.st_mode & 07777) != 0)
            fail(errno);
    }
    if (::fsync(m_fd.get()) != 0)
        fail(errno);
    closeDescriptor();
    // The renames replace the entry in the target's folder and never follow
    // a link put there meanwhile: such a link is replaced, not what it points to.
    if (existingTarget == Existing::Keep) {
        if (::renameat2(folder, m_temporary.constData(), folder, target, RENAME_NOREPLACE) == 0) {
            m_committed = true;
            syncFolder();
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            fail(errno);
        // A file system without the exclusive rename: check, then rename.
        if (m_target.exists())
            return false;
    }
    if (::renameat(folder, m_temporary.constData(), folder, target) != 0)
        fail(errno);
    m_committed = true;
    syncFolder();
    return true;
}

void AtomicFile::syncFolder() const
{
    // The rename is an entry of the folder: until the folder is on the disk, a
    // power cut may bring back the old file or none. A folder held only as a
    // place (not readable) is opened again for the sync, which says why not.
    int fd = m_target.folder();
    os::UniqueFd readable;
    int error = 0;
    if ((::fcntl(fd, F_GETFL) & O_PATH) != 0) {
        readable.reset(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        fd = readable.get();
        if (!readable)
            error = errno;
    }
    // EINVAL: a file system whose folders cannot be synced by themselves.
    if (error == 0 && folderSync()(fd) != 0 && errno != EINVAL)
        error = errno;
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
