// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/capture_journal.h"

#include "recording/journal/journal.h"
#include "recording/journal/journal_reader.h"

#include <algorithm>
#include <vector>

namespace capture {

namespace {

// Rows are copied in blocks of this many, so the whole capture is never held a second time as
// samples.
constexpr std::size_t kBlock = 4096;

} // namespace

QDateTime startedAt(const CaptureResult &result)
{
    // wallStartUs plus the beginning in µs, then to ms: 1 000 000 µs and a beginning of 2 500 000
    // ns give 1002 ms.
    return QDateTime::fromMSecsSinceEpoch((result.wallStartUs() + result.summary().beginNs / 1000) / 1000);
}

std::unique_ptr<recording::JournalWriter> journalCapture(const CaptureResult &result, const QString &folder,
                                                         const QString &portName)
{
    auto writer =
        recording::JournalWriter::create(folder, startedAt(result), portName, recording::JournalKind::Capture);
    std::vector<recording::Sample> block;
    recording::Sample last{};
    // first advances by the size of the block just read; the last block is shorter.
    for (std::size_t first = 0; first < result.size(); first += block.size()) {
        block.resize(std::min(kBlock, result.size() - first));
        (void)result.read(first, block);
        for (const recording::Sample &sample : block)
            writer->append(sample);
        last = block.back();
    }
    const recording::WriteLog &writes = result.writes();
    for (std::size_t i = 0; i < writes.size(); ++i)
        writer->appendWrite(writes.at(i).elapsedUs, writes.at(i).value);
    for (std::size_t i = 0; i < result.gaps().size(); ++i)
        writer->appendGap(result.gaps().at(i));
    // The end line repeats the state of the last row, at the capture's length, with the median
    // read interval in ns clamped to what the 32-bit ACK field holds.
    last.elapsedUs = result.summary().durationUs;
    last.ackPulses = std::uint32_t(std::clamp<std::int64_t>(result.summary().medianIntervalNs, 0, 0xFFFFFFFF));
    writer->append(last);
    writer->requestSync();
    // The sync is requested before the writer's failure is checked.
    if (const auto failure = writer->failure())
        throw recording::JournalError(QStringLiteral("Das Journal der Schnellerfassung lässt sich nicht schreiben."));
    return writer;
}

std::unique_ptr<CaptureResult> readCaptureJournal(const QString &path)
{
    if (recording::summarizeJournal(path).kind != recording::JournalKind::Capture)
        throw recording::JournalError(QStringLiteral("„%1“ ist kein Journal einer Schnellerfassung.").arg(path));
    const recording::JournalReader reader(path);
    // At least the state at the beginning plus the end line.
    if (reader.size() < 2)
        throw recording::JournalError(QStringLiteral("Das Journal „%1“ hält keine ganze Schnellerfassung.").arg(path));
    std::vector<recording::Sample> rows(reader.size());
    if (!reader.read(0, rows))
        throw recording::JournalError(QStringLiteral("Das Journal „%1“ lässt sich nicht lesen.").arg(path));
    // The end line gives length and rate; it is not a sample of the capture.
    const recording::Sample end = rows.back();
    rows.pop_back();

    Settings settings;
    // Data lines count only when the journal has a data byte column.
    settings.lines = reader.columns().dataByte ? Lines::All : Lines::Status;
    settings.trigger = {};
    settings.pretriggerPercent = 0;
    settings.lengthUs = end.elapsedUs;
    RawCapture raw(settings);
    for (const recording::Sample &row : rows)
        if (!raw.changes.add(row.elapsedUs * 1000 / kTickNs,
                             wordOf(row.status, row.data < 0 ? 0 : std::uint8_t(row.data))))
            throw recording::JournalError(QStringLiteral("Die Schnellerfassung „%1“ ist zu groß.").arg(path));
    for (std::size_t i = 0; i < reader.gaps().size(); ++i)
        raw.gaps.push_back({reader.gaps().at(i).fromUs * 1000, reader.gaps().at(i).toUs * 1000});
    const recording::WriteLog &writes = reader.writes();
    for (std::size_t i = 0; i < writes.size(); ++i)
        raw.writes.push_back({writes.at(i).elapsedUs * 1000, writes.at(i).value});
    raw.wallStartUs = reader.started().toMSecsSinceEpoch() * 1000;
    // The beginning one tick before the first row: a change in the capture's
    // first µs shares its time with the state at the beginning, and the
    // window must begin with that state, not with the change.
    raw.startNs = -kTickNs;
    raw.triggerNs = raw.startNs;
    raw.endNs = end.elapsedUs * 1000;
    // The median read interval kept in the end line stands for the readings:
    // the same median, and as many readings as it gives over the length.
    const std::int64_t median = std::max<std::int64_t>(end.ackPulses, kBucketNs / 2);
    raw.intervals[std::min<std::size_t>(std::size_t(median / kBucketNs), kBuckets - 1)] = 1;
    // At least 1 ns; endNs 100 000 000 with a median of 4000 gives 25 001 reads.
    raw.lastReadNs = std::max<std::int64_t>(raw.endNs, 1);
    raw.reads = std::uint64_t(raw.lastReadNs / median) + 1;
    return std::make_unique<CaptureResult>(std::move(raw));
}

} // namespace capture
