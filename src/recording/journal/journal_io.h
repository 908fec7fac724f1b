// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the journal's writer asks of the file system: whole writes at a
// place, a file's name made durable, an errno in German.
#pragma once

#include <QString>
#include <cstddef>
#include <sys/types.h>

namespace recording {

// Writes all of `count` bytes at `offset`; 0, or the errno.
[[nodiscard]] int writeJournalBytes(int fd, const char *bytes, std::size_t count, off_t offset);

// Makes the name of the file at `path` durable: syncs its folder, and the
// folder's in its parent (it may just have been made); 0, or the errno.
[[nodiscard]] int syncFoldersOf(const QString &path);

// The German text of an errno.
[[nodiscard]] QString journalErrorText(int error);

} // namespace recording
