// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/sr_writer.h"

#include "port/connector.h"
#include "recording/files/atomic_file.h"
#include "recording/files/rows_for_save.h"
#include "recording/files/zip_writer.h"

#include <algorithm>
#include <vector>

namespace recording {

namespace {

// Sample bytes are gathered into zip entries of 4 MiB (4 << 20 bytes) each.
constexpr qsizetype kChunkBytes = 4 << 20;
constexpr std::size_t kBlock = 4096;

QString probeName(const port::Pin &pin)
{
    // Spaces become underscores, so a pin 3 named "A B" gives the probe "pin3_A_B".
    QString name = QStringLiteral("pin%1_").arg(pin.pin) + QString::fromLatin1(pin.name.data(), qsizetype(pin.name.size()));
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The count includes the gap probe, which srProbeNames always appends last.
int probeCount(const Columns &columns) { return int(srProbeNames(columns).size()); }

// Bytes per sample, rounded up: 14 probes give (14 + 7) / 8 = 2.
int unitSize(const Columns &columns) { return (probeCount(columns) + 7) / 8; }

// The probes' bits of one sample, and the gap's.
std::uint32_t levels(const Sample &sample, bool data)
{
    std::uint32_t bits = 0;
    int bit = 0;
    // Bits go in srProbeNames' order: the status lines from bit 0, then, where data is recorded,
    // data bits 0 to 7; the gap bit is added by Walk.
    for (const port::StatusLine &line : port::kStatusLines)
        bits |= std::uint32_t(port::pinHigh(sample.status, line)) << bit++;
    if (data)
        for (int d = 0; d < 8; ++d)
            bits |= std::uint32_t(sample.data >= 0 && ((sample.data >> d) & 1)) << bit++;
    return bits;
}

// Walks the samples in order, giving the levels in force at a time.
class Walk {
public:
    Walk(const SampleSource &samples, const GapList &gaps, const QString &target)
        : m_samples(samples), m_gaps(gaps.all()), m_target(target)
    {
        // The gap is the last probe, so its bit is the highest.
        m_gapBit = std::uint32_t(1) << (probeCount(samples.columns()) - 1);
        m_data = samples.columns().dataByte;
    }
    std::uint32_t at(std::int64_t us)
    {
        // Every sample at or before `us` is taken, so the last of them sets the levels; before the
        // first sample all levels are 0. Calls must come with rising times, since nothing steps
        // back.
        while (m_next < m_samples.size() && timeOf(m_next) <= us)
            m_current = levels(take(), m_data);
        while (m_gap < m_gaps.size() && m_gaps[m_gap].toUs <= us)
            ++m_gap;
        // A gap counts strictly between its ends: for a gap from 100 to 200, times 100 and 200 are
        // outside it and 150 is inside.
        const bool inGap = m_gap < m_gaps.size() && m_gaps[m_gap].fromUs < us;
        return m_current | (inGap ? m_gapBit : 0);
    }

private:
    std::int64_t timeOf(std::size_t index)
    {
        fill(index);
        return m_block[index - m_blockFirst].elapsedUs;
    }
    const Sample &take()
    {
        fill(m_next);
        return m_block[m_next++ - m_blockFirst];
    }
    void fill(std::size_t index)
    {
        // The block stays while the index lies inside it; a miss reads a new block starting at
        // that index.
        if (index >= m_blockFirst && index < m_blockFirst + m_block.size())
            return;
        // The last block is shortened to the rows left, for example 1000 rows from index 8192 of
        // 9192.
        m_block.resize(std::min(kBlock, m_samples.size() - index));
        readRowsForSave(m_samples, index, m_block, m_target);
        m_blockFirst = index;
    }

    const SampleSource &m_samples;
    std::span<const Gap> m_gaps;
    QString m_target;
    std::vector<Sample> m_block;
    std::size_t m_blockFirst = 0;
    std::size_t m_next = 0;
    std::size_t m_gap = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_gapBit = 0;
    bool m_data = false;
};

} // namespace

QStringList srProbeNames(const Columns &columns)
{
    QStringList names;
    for (const port::StatusLine &line : port::kStatusLines)
        names << probeName(port::kPins[std::size_t(line.pin - 1)]);
    if (columns.dataByte)
        for (const port::Pin &pin : port::kPins)
            if (pin.reg == port::PinRegister::Data)
                names << probeName(pin);
    names << QStringLiteral("gap");
    return names;
}

QByteArray srMetadata(const Columns &columns, std::int64_t rateHz)
{
    const QStringList names = srProbeNames(columns);
    QByteArray text = "[device 1]\ncapturefile=logic-1\ntotal probes=" + QByteArray::number(names.size()) +
                      "\nsamplerate=" + QByteArray::number(qlonglong(rateHz)) + "\ntotal analog=0\n";
    for (qsizetype i = 0; i < names.size(); ++i)
        text += "probe" + QByteArray::number(i + 1) + '=' + names[i].toLatin1() + '\n';
    text += "unitsize=" + QByteArray::number(unitSize(columns)) + '\n';
    return text;
}

void saveSr(const QString &path, const SampleSource &samples, const GapList &gaps, std::int64_t rateHz,
            std::int64_t durationUs, const QDateTime &date)
{
    const Columns columns = samples.columns();
    // The clamp keeps the divisions by rateHz below from ever dividing by zero.
    rateHz = std::clamp<std::int64_t>(rateHz, 1, kSrHighestRateHz);
    AtomicFile file(path);
    ZipWriter zip(file, date);
    zip.add("version", "2");
    zip.add("metadata", srMetadata(columns, rateHz));
    const int unit = unitSize(columns);
    // Both ends are sampled: 1000 µs at 1000 Hz gives samples at 0 and 1000 µs, so count 2.
    const std::int64_t count = durationUs * rateHz / 1'000'000 + 1;
    Walk walk(samples, gaps, path);
    QByteArray chunk;
    chunk.reserve(kChunkBytes);
    int number = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        // Sample times are truncated to whole µs: at 3 Hz, sample 1 reads the levels at 333333 µs.
        const std::uint32_t bits = walk.at(k * 1'000'000 / rateHz);
        for (int byte = 0; byte < unit; ++byte)
            chunk += char((bits >> (8 * byte)) & 0xFF);
        // The last sample always flushes what is left, so the final chunk may be short; chunks are
        // numbered from 1.
        if (chunk.size() >= kChunkBytes || k + 1 == count) {
            zip.add("logic-1-" + QByteArray::number(++number), chunk);
            chunk.clear();
        }
    }
    zip.finish();
    // Commit comes only after the zip is finished; an exception before it skips the commit.
    file.commit();
}

} // namespace recording
