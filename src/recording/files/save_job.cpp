// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/save_job.h"

#include "recording/files/atomic_file.h"
#include "recording/files/save_by_suffix.h"

#include <algorithm>
#include <vector>

namespace recording {

// The rows as they stood at the job's beginning, read through their source;
// it notes how far the writer has read and fails every read once cancelled.
class SaveJob::Snapshot : public SampleSource {
public:
    // Size and columns are fixed here, so rows the recording adds later lie beyond the snapshot
    // and are never read; only the reference to the source is kept, so the source has to outlive
    // the job.
    explicit Snapshot(const SampleSource &rows) : m_rows(rows), m_size(rows.size()), m_columns(rows.columns()) {}

    [[nodiscard]] std::size_t size() const override { return m_size; }
    [[nodiscard]] Columns columns() const override { return m_columns; }
    [[nodiscard]] bool read(std::size_t first, std::span<Sample> out) const override
    {
        // A read after cancel() fails before touching the source; readRowsForSave then throws
        // SaveError, which run() records as Cancelled.
        if (m_cancelled.load(std::memory_order_relaxed))
            return false;
        const bool whole = m_rows.read(first, out);
        const std::size_t end = first + out.size();
        // m_done only grows, even past a failed read: the loop raises it to this read's end unless
        // another read set it higher, retrying because compare_exchange_weak may fail spuriously
        // and reloads `done`; for example, done 8192 and a read ending at 4096 leave it at 8192.
        std::size_t done = m_done.load(std::memory_order_relaxed);
        while (end > done && !m_done.compare_exchange_weak(done, end, std::memory_order_relaxed)) {
        }
        return whole;
    }

    [[nodiscard]] std::size_t done() const { return m_done.load(std::memory_order_relaxed); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    const SampleSource &m_rows;
    std::size_t m_size;
    Columns m_columns;
    // Mutable because the const read() notes progress; atomic because the writer thread stores it
    // while rowsDone() is called from another thread.
    mutable std::atomic<std::size_t> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

namespace {

bool isVcd(const QString &path) { return path.endsWith(QStringLiteral(".vcd"), Qt::CaseInsensitive); }

// A copy of the writes, for a save that reads them while more are added.
WriteLog copyOf(const WriteLog &writes)
{
    WriteLog copy;
    // One fixed buffer of 4096 writes; the last part is shortened, for example 10000 writes are
    // copied as 4096, 4096 and 1808.
    std::vector<WriteLog::Write> block(4096);
    for (std::size_t first = 0; first < writes.size(); first += block.size()) {
        const std::span<WriteLog::Write> part{block.data(), std::min(block.size(), writes.size() - first)};
        writes.read(first, part);
        for (const WriteLog::Write &write : part)
            copy.add(write.elapsedUs, write.value);
    }
    return copy;
}

} // namespace

SaveJob::SaveJob(const QString &path, const SampleSource &rows, const WriteLog &writes, const GapList &gaps,
                 const CsvSaves &csvSaves)
    : m_path(path), m_rows(rows.size()), m_snapshot(std::make_unique<Snapshot>(rows)),
      // Only a .vcd reads the writes and the gaps.
      m_writes(isVcd(path) ? copyOf(writes) : WriteLog{}), m_gaps(isVcd(path) ? gaps : GapList{}),
      m_csvSaves(csvSaves), m_began(std::chrono::steady_clock::now())
{
    // The thread starts only in the body, once every member that run() uses is initialised.
    m_thread = std::thread([this] { run(); });
}

SaveJob::~SaveJob()
{
    // Cancelling first makes the writer fail at its next block, so the join does not wait out the
    // whole save.
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void SaveJob::run()
{
    try {
        // The job's own m_csvSaves goes by pointer, so what saveCsv records ends up in what
        // takeCsvSaves() returns; empty gaps (always the case for a non-.vcd) are passed as none.
        saveBySuffix(m_path, *m_snapshot, m_writes, &m_csvSaves, m_gaps.empty() ? nullptr : &m_gaps);
        m_outcome = {End::Saved, {}};
    } catch (const SaveError &error) {
        // Any SaveError after cancel() is reported as Cancelled, whatever its message.
        m_outcome = {m_snapshot->cancelled() ? End::Cancelled : End::Failed, error.message()};
    } catch (const std::exception &error) {
        m_outcome = {End::Failed, QString::fromLocal8Bit(error.what())};
    }
    m_ended = std::chrono::steady_clock::now();
    // The release store pairs with the acquire in finished(), so a thread that sees true also sees
    // m_outcome and m_ended.
    m_finished.store(true, std::memory_order_release);
}

std::size_t SaveJob::rowsDone() const { return std::min(m_snapshot->done(), m_rows); }

std::chrono::steady_clock::duration SaveJob::running() const
{
    return (finished() ? m_ended : std::chrono::steady_clock::now()) - m_began;
}

void SaveJob::cancel() { m_snapshot->cancel(); }

SaveJob::Outcome SaveJob::wait()
{
    // The joinable check lets wait() and takeCsvSaves() both be called, in either order.
    if (m_thread.joinable())
        m_thread.join();
    return m_outcome;
}

CsvSaves SaveJob::takeCsvSaves()
{
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_csvSaves);
}

} // namespace recording
