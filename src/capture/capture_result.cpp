// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/capture_result.h"

#include <QDateTime>
#include <algorithm>
#include <bit>
#include <vector>

namespace capture {

namespace {

// Presents the kept window of a RawCapture as rows of samples: row 0 is the state at the window's
// start, and row r is the store's change m_firstChange + r - 1. The constructor finds those change
// indexes, moves gaps and writes onto µs since the window's start, fills the summary and counts
// edges. read and countEdges then decode the store in blocks of at most kBlock changes.
constexpr std::size_t kBlock = 4096;

std::int32_t msOfDay(std::int64_t wallUs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(wallUs / 1000);
    return std::int32_t(local.time().msecsSinceStartOfDay());
}

} // namespace

CaptureResult::CaptureResult(RawCapture raw) : m_raw(std::move(raw))
{
    const ChangeStore &changes = m_raw.changes;
    m_startTick = m_raw.startNs / kTickNs;
    const std::int64_t endTick = m_raw.endNs / kTickNs;
    // atOrBefore gives the change holding the state at the start tick; a change exactly at that
    // tick becomes the initial state, so m_firstChange is one past it.
    const std::size_t atStart = changes.atOrBefore(m_startTick);
    Change change{};
    changes.read(atStart, {&change, 1});
    m_initial = change.word;
    m_firstChange = atStart + 1;
    // A change exactly at the end tick is included; max keeps the range empty rather than
    // reversed.
    m_lastChange = std::max(m_firstChange, changes.atOrBefore(endTick) + 1);
    m_columns.dataByte = m_raw.settings.readsData();
    m_msOfDayAtStart = msOfDay(m_raw.wallStartUs + m_raw.startNs / 1000);

    // Only gaps overlapping the window are kept, clipped to its end, with a start before the
    // window clamped to 0 µs.
    for (const RawGap &gap : m_raw.gaps)
        if (gap.toNs > m_raw.startNs && gap.fromNs < m_raw.endNs)
            m_gaps.add({std::max<std::int64_t>(0, elapsedUs(gap.fromNs / kTickNs)),
                        elapsedUs(std::min(gap.toNs, m_raw.endNs) / kTickNs)});
    // Writes after the end are dropped; those made before the start are kept at 0 µs.
    for (const RawWrite &write : m_raw.writes)
        if (write.atNs <= m_raw.endNs)
            m_writes.add(std::max<std::int64_t>(0, elapsedUs(write.atNs / kTickNs)), write.value);

    m_summary.ending = m_raw.ending;
    m_summary.durationUs = (m_raw.endNs - m_raw.startNs) / 1000;
    m_summary.triggerUs = m_raw.triggerNs < 0 ? -1 : (m_raw.triggerNs - m_raw.startNs) / 1000;
    m_summary.beginNs = m_raw.startNs;
    m_summary.reads = m_raw.reads;
    if (m_raw.lastReadNs > 0)
        m_summary.readingsPerSecond = std::int64_t(double(m_raw.reads - 1) * 1e9 / double(m_raw.lastReadNs));
    m_summary.medianIntervalNs = m_raw.medianIntervalNs();
    m_summary.gaps = m_gaps.size();
    m_summary.longestGapUs = m_gaps.longestUs();
    m_summary.memoryBytes = changes.memoryBytes();
    m_summary.realtime = m_raw.realtime;
    m_summary.realtimeNote = m_raw.realtimeNote;
    m_summary.error = m_raw.error;
    countEdges();
}

// Truncates to whole µs: 25 ticks after the start is 2500 ns, so 2 µs.
std::int64_t CaptureResult::elapsedUs(std::int64_t tick) const { return (tick - m_startTick) * kTickNs / 1000; }

std::int64_t CaptureResult::medianRateHz() const
{
    // The clamp avoids dividing by zero while the median is still 0; a median of 1005 ns gives
    // 995,024 Hz.
    const std::int64_t median = std::max<std::int64_t>(m_summary.medianIntervalNs, 1);
    return 1'000'000'000 / median;
}

recording::Sample CaptureResult::sampleOf(Word word, std::int64_t elapsed) const
{
    recording::Sample sample{};
    sample.elapsedUs = elapsed;
    // Wraps at midnight by taking the day's ms modulo 86,400,000.
    sample.msOfDay = std::int32_t((m_msOfDayAtStart + elapsed / 1000) % 86'400'000);
    sample.status = std::uint8_t(word & 0xFF);
    sample.data = m_columns.dataByte ? std::int16_t(word >> 8) : std::int16_t(-1);
    return sample;
}

bool CaptureResult::read(std::size_t first, std::span<recording::Sample> out) const
{
    std::size_t done = 0;
    if (first == 0 && !out.empty()) {
        out[0] = sampleOf(m_initial, 0);
        done = 1;
    }
    std::vector<Change> block;
    while (done < out.size()) {
        // Row first + done maps to change m_firstChange + first + done - 1; the caller must keep
        // first + out.size() within size(), as nothing here checks it.
        const std::size_t index = m_firstChange + first + done - 1;
        block.resize(std::min(kBlock, out.size() - done));
        m_raw.changes.read(index, block);
        for (const Change &change : block)
            out[done++] = sampleOf(change.word, elapsedUs(change.tick));
    }
    return true;
}

void CaptureResult::countEdges()
{
    // The pins' bits: the status lines' and, where read, the data lines'.
    const Word lines = Word(0xF8 | (m_columns.dataByte ? 0xFF00 : 0));
    Word previous = m_initial;
    std::vector<Change> block;
    for (std::size_t index = m_firstChange; index < m_lastChange; index += block.size()) {
        block.resize(std::min(kBlock, m_lastChange - index));
        m_raw.changes.read(index, block);
        for (const Change &change : block) {
            // For example, previous 0x0078 and word 0x00F0 differ in 0x88, which lies inside 0xF8,
            // giving two edges; a change only in the low three status bits counts none.
            m_summary.edges += std::uint64_t(std::popcount(unsigned((previous ^ change.word) & lines)));
            previous = change.word;
        }
    }
}

} // namespace capture
