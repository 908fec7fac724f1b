// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_reader.h"

#include "os/error_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace recording {

namespace {

QString errorText(int error) { return QString::fromStdString(os::errorText(error)); }

} // namespace

JournalReader::JournalReader(const QString &path, const ScanProgress &progress) : m_path(path)
{
    m_fd.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!m_fd)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, errorText(errno)));
    std::vector<char> head(kMaxHeaderLength + 1);
    const ssize_t got = readJournalBytes(m_fd.get(), head.data(), head.size(), 0);
    if (got < 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht lesen: %2.").arg(path, errorText(errno)));
    const auto parsed = parseHeader(std::span<const char>(head.data(), std::size_t(got)));
    if (!parsed)
        throw JournalError(QStringLiteral("„%1“ ist kein Journal einer Aufzeichnung.").arg(path));
    m_header = parsed->header;
    m_headerLength = parsed->length;
    m_countsAt = parsed->countsAt;
    if (foreign())
        return;
    std::optional<JournalScan> scanned = scanJournal(m_fd.get(), m_headerLength, m_header.version, progress);
    if (!scanned)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht lesen: %2.").arg(path, errorText(errno)));
    m_scan.emplace(std::move(*scanned));
}

std::size_t JournalReader::savedRows() const
{
    // A count beyond the lines the file holds is spoilt, whatever its check says.
    if (!m_header.countsSound || m_header.counts.saved > lines())
        return 0;
    return std::min(m_header.counts.saved, size());
}

bool JournalReader::readRows(std::size_t first, std::span<Sample> out) const
{
    return m_scan && m_scan->index.read(m_fd.get(), m_headerLength, first, out, m_buffer);
}

bool JournalReader::read(std::size_t first, std::span<Sample> out) const
{
    return readRows(first, out);
}

} // namespace recording
