// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Taking over a left journal: locked, protected, read once, and a writer
// that goes on behind its last line.
#include "recording/journal/journal_io.h"
#include "recording/journal/journal_reader.h"
#include "recording/journal/journal_writer.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace recording {

namespace {

// The journal's file opened and locked for the writer; throws JournalError.
os::UniqueFd lockedForWriting(const QString &path)
{
    os::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd)
        throw JournalError(
            QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, journalErrorText(errno)));
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        throw JournalError(errno == EWOULDBLOCK
                               ? QStringLiteral("Das Journal „%1“ wird von einem anderen laufenden Programm benutzt.").arg(path)
                               : QStringLiteral("Das Journal „%1“ lässt sich nicht sperren: %2.")
                                     .arg(path, journalErrorText(errno)));
    // A journal left by an older version may be readable by others.
    if (::fchmod(fd.get(), 0600) != 0)
        throw JournalError(
            QStringLiteral("Das Journal „%1“ lässt sich nicht schützen: %2.").arg(path, journalErrorText(errno)));
    return fd;
}

} // namespace

JournalWriter::Adopted JournalWriter::adopt(const QString &path) { return adopt(path, {}); }

JournalWriter::Adopted JournalWriter::adopt(const QString &path, const ScanProgress &progress)
{
    os::UniqueFd fd = lockedForWriting(path);
    // Read once the lock is held: no other process appends meanwhile.
    JournalReader reader(path, progress);
    if (reader.foreign())
        throw JournalError(
            QStringLiteral("Das Journal „%1“ stammt von einer anderen Version des Programms.").arg(path));
    Adopted adopted;
    adopted.version = reader.version();
    adopted.headerLength = reader.headerLength();
    adopted.countsAt = reader.countsAt();
    adopted.rows = reader.size();
    adopted.lines = reader.lines();
    adopted.last = reader.last();
    adopted.counts = {reader.savedRows(), reader.writes().size(), reader.gaps().size()};
    adopted.columns = reader.columns();
    adopted.started = reader.started();
    adopted.badLines = reader.badLines();
    JournalScan scan = reader.takeScan();
    adopted.writes = std::move(scan.writes);
    adopted.gaps = std::move(scan.gaps);
    adopted.writer.reset(new JournalWriter(path, std::move(fd), adopted, std::move(scan.index), false));
    return adopted;
}

} // namespace recording
