// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/write_log_source.h"

#include <array>

namespace recording {

// Copies in batches of at most kChunk writes through the stack buffer. Each write becomes a
// sample: its time, two zeros, then its byte widened to int16. It always reports success.
bool WriteLogSource::read(std::size_t first, std::span<Sample> out) const
{
    std::array<WriteLog::Write, WriteLog::kChunk> writes{};
    while (!out.empty()) {
        const std::size_t count = std::min(out.size(), writes.size());
        m_log.read(first, std::span(writes).first(count));
        for (std::size_t i = 0; i < count; ++i)
            out[i] = {writes[i].elapsedUs, 0, 0, std::int16_t(writes[i].value)};
        out = out.subspan(count);
        first += count;
    }
    return true;
}

} // namespace recording
