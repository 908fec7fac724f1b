// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/zip_writer.h"

#include <zlib.h>

#include <limits>

namespace recording {

namespace {

// The record signatures, each written little-endian as the first four bytes of its record.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEnd = 0x06054b50;
constexpr std::uint16_t kVersion = 20; // 2.0: deflate
// The high byte of "version made by" names the host; 3 is Unix, so readers take the upper 16 bits
// of the external attributes as a Unix mode.
constexpr std::uint16_t kMadeOnUnix = 3 << 8;
constexpr std::uint16_t kDeflate = 8;

// Only the low 16 bits are written, low byte first: 0x1234 gives 0x34, then 0x12.
void le16(QByteArray &out, std::uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

// The low half goes first, so all four bytes are little-endian.
void le32(QByteArray &out, std::uint32_t value)
{
    le16(out, value & 0xFFFF);
    le16(out, value >> 16);
}

[[noreturn]] void tooLarge() { throw SaveError(QStringLiteral("Die Datei würde größer als 4 GiB")); }

// Negative window bits give raw deflate data without zlib's header and trailer, as a zip entry
// holds it. The output buffer is sized by deflateBound, so one Z_FINISH call completes the stream.
QByteArray deflated(const QByteArray &bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw SaveError(QStringLiteral("Kein Speicher zum Packen der Datei"));
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    // The stream is freed before the result is checked, so the throw below leaks nothing.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw SaveError(QStringLiteral("Die Daten ließen sich nicht packen"));
    return out;
}

} // namespace

ZipWriter::ZipWriter(AtomicFile &file, const QDateTime &date) : m_file(file)
{
    const QDate day = date.date();
    const QTime time = date.time();
    // DOS times store hours in bits 11-15, minutes in bits 5-10 and seconds halved. 13:45:31 gives
    // (13<<11)|(45<<5)|15 = 28079.
    m_dosTime = std::uint16_t((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    // Years count from 1980 in bits 9-15; earlier years are clamped to 1980.
    m_dosDate = std::uint16_t(((std::max(day.year(), 1980) - 1980) << 9) | (day.month() << 5) | day.day());
}

void ZipWriter::put(const QByteArray &bytes)
{
    m_file.write(bytes);
    // The running offset gives each entry's header position and the directory's start without
    // asking the file.
    m_offset += std::uint64_t(bytes.size());
}

void ZipWriter::add(const QByteArray &name, const QByteArray &bytes)
{
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    // Each entry is compressed whole in memory. The size check leaves 64 bytes of slack before the
    // header is written.
    const QByteArray data = deflated(bytes);
    if (m_offset + std::uint64_t(data.size()) + 64 > kMax)
        tooLarge();
    // The CRC is over the uncompressed bytes, and the offset is taken before this entry's header
    // is put.
    Entry entry{name, std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()))),
                std::uint32_t(data.size()), std::uint32_t(bytes.size()), std::uint32_t(m_offset)};
    QByteArray header;
    le32(header, kLocalHeader);
    le16(header, kVersion);
    // General-purpose flags are 0, so the sizes and CRC are in this header, not in a trailing
    // descriptor.
    le16(header, 0);
    le16(header, kDeflate);
    le16(header, m_dosTime);
    le16(header, m_dosDate);
    le32(header, entry.crc);
    le32(header, entry.compressed);
    le32(header, entry.size);
    le16(header, std::uint32_t(name.size()));
    le16(header, 0);
    put(header + name);
    put(data);
    m_entries.push_back(entry);
}

// This must follow the last add(). The central directory lists the entries in the order they were
// added, then the 22-byte end record.
void ZipWriter::finish()
{
    const std::uint64_t start = m_offset;
    QByteArray directory;
    for (const Entry &entry : m_entries) {
        le32(directory, kCentralHeader);
        le16(directory, kMadeOnUnix | kVersion);
        le16(directory, kVersion);
        le16(directory, 0);
        le16(directory, kDeflate);
        le16(directory, m_dosTime);
        le16(directory, m_dosDate);
        le32(directory, entry.crc);
        le32(directory, entry.compressed);
        le32(directory, entry.size);
        le16(directory, std::uint32_t(entry.name.size()));
        le16(directory, 0); // extra field
        le16(directory, 0); // comment
        le16(directory, 0); // disk
        le16(directory, 0); // internal attributes
        le32(directory, 0644u << 16); // external: a plain file, rw-r--r--
        le32(directory, entry.offset);
        directory += entry.name;
    }
    // The 22 bytes are the end record. The entry count must fit the record's 16-bit fields.
    if (start + std::uint64_t(directory.size()) + 22 > std::numeric_limits<std::uint32_t>::max() ||
        m_entries.size() > 0xFFFF)
        tooLarge();
    // The size is taken before the end record goes into the same buffer, so it counts only the
    // directory entries.
    const auto size = std::uint32_t(directory.size());
    le32(directory, kEnd);
    // Both disk numbers are 0: a single-file archive.
    le16(directory, 0);
    le16(directory, 0);
    // The entries on this disk, then the total; in one file they are equal.
    le16(directory, std::uint32_t(m_entries.size()));
    le16(directory, std::uint32_t(m_entries.size()));
    le32(directory, size);
    le32(directory, std::uint32_t(start));
    // No archive comment.
    le16(directory, 0);
    put(directory);
}

} // namespace recording
