// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/journal/journal_reader.h"

#include "os/error_text.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

// Rows read at once: a few MiB, a fraction of a second's work.
constexpr std::size_t kChunkRows = 1 << 16;

// Reads up to `count` bytes at `offset`; the count read, or -1 with errno.
ssize_t readAt(int fd, char *into, std::size_t count, off_t offset)
{
    // Loops because pread may return less than asked or be interrupted; a zero return is the end
    // of the file, so the count returned is short only there.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, into + done, count - done, offset + off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

QString errorText(int error) { return QString::fromStdString(os::errorText(error)); }

} // namespace

bool readJournalRows(int fd, std::size_t headerLength, std::size_t first, std::span<Sample> out,
                     std::vector<char> &buffer)
{
    bool whole = true;
    // Works chunk by chunk, kChunkRows at most: 100000 rows are read as 65536 and then 34464, with
    // the buffer resized to each.
    for (std::size_t done = 0; done < out.size();) {
        const std::size_t rows = std::min(kChunkRows, out.size() - done);
        buffer.resize(rows * kLineLength);
        const ssize_t got = readAt(fd, buffer.data(), buffer.size(),
                                   off_t(headerLength + (first + done) * kLineLength));
        // A failed read counts as no rows, and a short one as its whole lines only: the rows
        // behind them come out as Sample{} and make the result false.
        const std::size_t gotRows = got < 0 ? 0 : std::size_t(got) / kLineLength;
        for (std::size_t i = 0; i < rows; ++i) {
            std::optional<Sample> sample;
            if (i < gotRows)
                sample = parseLine(std::span<const char, kLineLength>(buffer.data() + i * kLineLength, kLineLength));
            whole = whole && sample.has_value();
            out[done + i] = sample.value_or(Sample{});
        }
        done += rows;
    }
    return whole;
}

JournalReader::JournalReader(const QString &path) : m_path(path)
{
    // O_CLOEXEC keeps the descriptor from child processes.
    m_fd.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!m_fd)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht öffnen: %2.").arg(path, errorText(errno)));
    // Reads one byte past the longest header: parseHeader takes up to kMaxHeaderLength characters
    // and needs the newline right behind them.
    std::vector<char> head(kMaxHeaderLength + 1);
    const ssize_t got = readAt(m_fd.get(), head.data(), head.size(), 0);
    if (got < 0)
        throw JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht lesen: %2.").arg(path, errorText(errno)));
    const auto parsed = parseHeader(std::span<const char>(head.data(), std::size_t(got)));
    if (!parsed)
        throw JournalError(QStringLiteral("„%1“ ist kein Journal einer Aufzeichnung.").arg(path));
    m_header = parsed->header;
    m_headerLength = parsed->length;
    m_savedAt = parsed->savedAt;
    if (foreign())
        return;
    // The rows up to the first that is not whole: what a cut or a power
    // failure left behind it is not taken.
    for (std::size_t first = 0;; first += kChunkRows) {
        m_buffer.resize(kChunkRows * kLineLength);
        const ssize_t chunk =
            readAt(m_fd.get(), m_buffer.data(), m_buffer.size(), off_t(m_headerLength + first * kLineLength));
        if (chunk < 0)
            throw JournalError(
                QStringLiteral("Das Journal „%1“ lässt sich nicht lesen: %2.").arg(path, errorText(errno)));
        // The bytes of a torn tail beyond the last whole line are dropped by the division.
        const std::size_t rows = std::size_t(chunk) / kLineLength;
        for (std::size_t i = 0; i < rows; ++i) {
            const auto sample =
                parseLine(std::span<const char, kLineLength>(m_buffer.data() + i * kLineLength, kLineLength));
            // The first spoilt line ends the rows: no line after it is counted, even a sound one,
            // and the buffer is freed as at the end.
            if (!sample) {
                m_buffer = {};
                return;
            }
            m_columns.include(*sample);
            m_last = sample;
            ++m_rows;
        }
        // A full chunk may be followed by more; a short one reached the end of the file.
        if (rows < kChunkRows)
            break;
    }
    m_buffer = {};
}

bool JournalReader::read(std::size_t first, std::span<Sample> out) const
{
    // Rows are read anew from the file on each call, placed by the header's length; of the
    // constructor's pass only the count and the last row are kept.
    return readJournalRows(m_fd.get(), m_headerLength, first, out, m_buffer);
}

} // namespace recording
