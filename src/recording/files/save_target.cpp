// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/save_target.h"

#include "recording/files/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

// As many links in a row as the kernel follows in a path.
constexpr int kMostLinks = 40;

// Whether a link in `folder` may be followed. A folder everyone may write to
// and whose entries only their owners may remove (the sticky bit) holds links
// of strangers; one of them is followed only when it is the saver's own or
// the folder owner's, whom the saver trusts with the folder anyway.
[[nodiscard]] bool mayFollow(const struct stat &folder, const struct stat &link)
{
    if (link.st_uid == ::geteuid())
        return true;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == folder.st_uid;
}

// A folder that may be entered but not listed still takes files: it is
// opened as a place only, and its sync fails later as it would have.
[[nodiscard]] os::UniqueFd openFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    os::UniqueFd folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder && errno == EACCES)
        folder.reset(::open(name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder;
}

} // namespace

SaveTarget::SaveTarget(const QString &path)
{
    QString current = path;
    bool throughLink = false;
    for (int links = 0; links <= kMostLinks; ++links) {
        const QFileInfo info(current);
        m_folderPath = info.path();
        m_name = QFile::encodeName(info.fileName());
        m_folder = openFolder(m_folderPath);
        if (!m_folder) {
            const int error = errno;
            if (throughLink && (error == ENOENT || error == ENOTDIR))
                refuse(Refusal::DanglingLink);
            else
                refuse(Refusal::Failed, error);
            return;
        }
        if (m_name.isEmpty() || m_name == "." || m_name == "..") {
            refuse(Refusal::Folder);
            return;
        }
        struct stat entry {};
        if (::fstatat(m_folder.get(), m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                refuse(Refusal::Failed, errno);
            else if (throughLink)
                refuse(Refusal::DanglingLink);
            return; // a new file
        }
        if (S_ISDIR(entry.st_mode)) {
            refuse(Refusal::Folder);
            return;
        }
        if (!S_ISLNK(entry.st_mode)) {
            if (!S_ISREG(entry.st_mode))
                refuse(Refusal::NotRegular);
            return;
        }
        struct stat folder {};
        if (::fstat(m_folder.get(), &folder) != 0) {
            refuse(Refusal::Failed, errno);
            return;
        }
        if (!mayFollow(folder, entry)) {
            refuse(Refusal::ForeignLink);
            return;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t length = ::readlinkat(m_folder.get(), m_name.constData(), target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size()) {
            refuse(Refusal::Failed, length < 0 ? errno : ENAMETOOLONG);
            return;
        }
        // A relative link from the link's own folder.
        const QString next = QFile::decodeName(QByteArray(target.data(), length));
        current = QDir::isAbsolutePath(next) ? next : QDir(m_folderPath).filePath(next);
        throughLink = true;
    }
    refuse(Refusal::Failed, ELOOP);
}

void SaveTarget::refuse(Refusal refusal, int error)
{
    m_refusal = refusal;
    m_error = error;
    m_folder.reset();
}

QString SaveTarget::cause() const
{
    switch (m_refusal) {
    case Refusal::None:
        break;
    case Refusal::ForeignLink:
        return QStringLiteral("der Name führt über eine Verknüpfung, die einem anderen Benutzer gehört und in "
                              "einem Ordner liegt, in den alle schreiben dürfen; ihr wird nicht gefolgt");
    case Refusal::DanglingLink:
        return QStringLiteral("der Name ist eine Verknüpfung auf eine Datei, die es nicht gibt; durch eine "
                              "Verknüpfung wird keine Datei neu angelegt");
    case Refusal::NotRegular:
        return QStringLiteral("das Ziel ist keine gewöhnliche Datei");
    case Refusal::Folder:
        return describeError(EISDIR);
    case Refusal::Failed:
        return describeError(m_error);
    }
    return {};
}

QString SaveTarget::filePath() const { return QDir(m_folderPath).filePath(QFile::decodeName(m_name)); }

bool SaveTarget::exists() const
{
    struct stat entry {};
    return m_folder && ::fstatat(m_folder.get(), m_name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

os::UniqueFd SaveTarget::openForReading() const
{
    return os::UniqueFd(::openat(m_folder.get(), m_name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace recording
