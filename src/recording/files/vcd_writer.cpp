// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/vcd_writer.h"

#include "recording/files/atomic_file.h"
#include "recording/files/rows_for_save.h"
#include "recording/files/vcd_dump.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace recording {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr qsizetype kFlushBytes = 1 << 20;

// Walks samples and writes together in time, handing the text on in pieces.
void produce(const SampleSource &samples, const WriteLog &writes, const GapList *gaps, const QDateTime &date,
             const QString &target,
             const std::function<void(const QByteArray &)> &hand)
{
    VcdDump dump(samples.columns(), !writes.empty(), gaps != nullptr);
    // The gaps' edges in order: a gap's beginning, then its end.
    std::size_t gapEdge = 0;
    const auto gapEdges = gaps ? 2 * gaps->size() : 0;
    const auto gapEdgeUs = [&](std::size_t edge) {
        const Gap &gap = gaps->at(edge / 2);
        return edge % 2 == 0 ? gap.fromUs : gap.toUs;
    };
    QByteArray out = dump.header(date);
    std::vector<Sample> sampleBlock;
    std::vector<WriteLog::Write> writeBlock;
    std::size_t sampleNext = 0; // index of the next sample to take
    std::size_t writeNext = 0;
    std::size_t sampleAt = 0; // position in its block
    std::size_t writeAt = 0;
    const auto nextSample = [&]() -> const Sample * {
        if (sampleAt == sampleBlock.size()) {
            if (sampleNext >= samples.size())
                return nullptr;
            sampleBlock.resize(std::min(kBlock, samples.size() - sampleNext));
            readRowsForSave(samples, sampleNext, sampleBlock, target);
            sampleAt = 0;
        }
        return &sampleBlock[sampleAt];
    };
    const auto nextWrite = [&]() -> const WriteLog::Write * {
        if (writeAt == writeBlock.size()) {
            if (writeNext >= writes.size())
                return nullptr;
            writeBlock.resize(std::min(kBlock, writes.size() - writeNext));
            writes.read(writeNext, writeBlock);
            writeAt = 0;
        }
        return &writeBlock[writeAt];
    };

    std::int64_t end = -1;
    for (;;) {
        const Sample *sample = nextSample();
        const WriteLog::Write *write = nextWrite();
        if (!sample && !write && gapEdge == gapEdges)
            break;
        const std::int64_t sampleUs = sample ? sample->elapsedUs : INT64_MAX;
        const std::int64_t writeUs = write ? write->elapsedUs : INT64_MAX;
        const std::int64_t gapUs = gapEdge < gapEdges ? gapEdgeUs(gapEdge) : INT64_MAX;
        const std::int64_t time = std::min({sampleUs, writeUs, gapUs});
        // Everything at this time, then one dump of what changed.
        while ((sample = nextSample()) && sample->elapsedUs == time) {
            dump.take(*sample);
            ++sampleAt;
            ++sampleNext;
        }
        while ((write = nextWrite()) && write->elapsedUs == time) {
            dump.take(*write);
            ++writeAt;
            ++writeNext;
        }
        if (gaps && gapEdge == 0 && time < gapUs)
            dump.takeGap(false);
        while (gapEdge < gapEdges && gapEdgeUs(gapEdge) == time)
            dump.takeGap(gapEdge++ % 2 == 0);
        dump.changes(out, time);
        end = time;
        if (out.size() >= kFlushBytes) {
            hand(out);
            out.clear();
        }
    }
    // A last mark after the last change: readers take a value up to the next
    // mark, so without it the final levels would show for no time at all.
    if (end >= 0)
        out += '#' + QByteArray::number(qlonglong(end + 1)) + '\n';
    hand(out);
}

} // namespace

QByteArray vcdText(const SampleSource &samples, const WriteLog &writes, const QDateTime &date, const GapList *gaps)
{
    QByteArray text;
    produce(samples, writes, gaps, date, QString(), [&text](const QByteArray &piece) { text += piece; });
    return text;
}

void saveVcd(const QString &path, const SampleSource &samples, const WriteLog &writes, const QDateTime &date,
             const GapList *gaps)
{
    AtomicFile file(path);
    produce(samples, writes, gaps, date, path, [&file](const QByteArray &piece) { file.write(piece); });
    file.commit();
}

} // namespace recording
