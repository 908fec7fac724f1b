// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A zip archive written front to back into an AtomicFile: each entry is
// deflated whole in memory (zlib, raw deflate), then its local header and
// data go out; the central directory follows at the end. Entries and the
// archive stay below 4 GiB (no zip64); a larger one is refused.
#pragma once

#include "recording/files/atomic_file.h"

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <vector>

namespace recording {

class ZipWriter {
public:
    ZipWriter(AtomicFile &file, const QDateTime &date);
    // Deflates `bytes` and writes them as the entry `name`; throws SaveError.
    void add(const QByteArray &name, const QByteArray &bytes);
    // Writes the central directory; throws SaveError.
    void finish();

private:
    struct Entry {
        QByteArray name;
        std::uint32_t crc;
        std::uint32_t compressed;
        std::uint32_t size;
        std::uint32_t offset;
    };
    void put(const QByteArray &bytes);

    AtomicFile &m_file;
    std::uint16_t m_dosTime;
    std::uint16_t m_dosDate;
    std::uint64_t m_offset = 0;
    std::vector<Entry> m_entries;
};

} // namespace recording
