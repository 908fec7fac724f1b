// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_io.h"

#include "os/error_text.h"
#include "os/unique_fd.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

// Opens the folder itself, since O_DIRECTORY fails on anything else, and fsyncs it, which makes
// the names it holds durable. The descriptor closes when the UniqueFd goes. Returns 0, or the
// errno of the open or of the fsync.
int syncFolder(const QString &path)
{
    const os::UniqueFd folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return errno;
    return ::fsync(folder.get()) == 0 ? 0 : errno;
}

} // namespace

int writeJournalBytes(int fd, const char *bytes, std::size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t done = ::pwrite(fd, bytes, count, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        // A write of nothing would keep the loop spinning forever, so it is taken as an error.
        if (done == 0)
            return EIO;
        bytes += done;
        count -= std::size_t(done);
        offset += done;
    }
    return 0;
}

int syncFoldersOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const int error = syncFolder(folder))
        return error;
    // The parent is synced second, and only when the folder's own sync succeeded.
    return syncFolder(QFileInfo(folder).absolutePath());
}

QString journalErrorText(int error) { return QString::fromStdString(os::errorText(error)); }

} // namespace recording
