// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/stale_temporaries.h"

#include "os/unique_fd.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

// ".velkan-" eight lower-case hex digits ".tmp", as AtomicFile names them.
bool temporaryName(const char *name)
{
    constexpr std::string_view kPrefix = ".velkan-";
    constexpr std::string_view kSuffix = ".tmp";
    const std::string_view text(name);
    // The length test comes first: 8 + 8 + 4 = 20 characters.
    if (text.size() != kPrefix.size() + 8 + kSuffix.size() || !text.starts_with(kPrefix) || !text.ends_with(kSuffix))
        return false;
    // Upper-case hex digits fail, so only the lower-case form is matched.
    for (const char c : text.substr(kPrefix.size(), 8))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

QString folderOf(const QString &target)
{
    const QFileInfo info(target);
    // A target that exists is resolved through its links, so the folder searched is the one its
    // file really lies in; a new or unresolvable target uses its own folder.
    const QString resolved = info.exists() ? info.canonicalFilePath() : QString();
    return QFileInfo(resolved.isEmpty() ? info.absoluteFilePath() : resolved).absolutePath();
}

} // namespace

void removeStaleTemporaries(const QString &target, std::chrono::seconds age)
{
    // A folder that cannot be opened ends the cleanup quietly; the save goes on without it.
    os::UniqueFd folder(::open(QFile::encodeName(folderOf(target)).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return;
    // closedir closes the descriptor fdopendir took, so it gets a duplicate while `folder` keeps
    // its own for fstatat and unlinkat; a failed dup makes fdopendir fail too.
    DIR *entries = ::fdopendir(::dup(folder.get()));
    if (!entries)
        return;
    // With an age of one hour, a temporary file last modified ten minutes ago is kept.
    const std::time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(entries)) {
        if (!temporaryName(entry->d_name))
            continue;
        struct stat file {};
        // Not through a link: only our own regular files, old enough that no
        // running save can be writing them.
        if (::fstatat(folder.get(), entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
            file.st_uid != ::getuid() || now - file.st_mtime < age.count())
            continue;
        (void)::unlinkat(folder.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace recording
