// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/recorder.h"

#include "os/error_text.h"
#include "recording/journal/journal_reader.h"

#include <QDateTime>
#include <algorithm>

namespace recording {

namespace {

// Rows kept in memory behind those already in the journal: the table's
// view and the "only changes" test read there without the file.
constexpr std::size_t kTailRows = 4096;

} // namespace

Recorder::~Recorder() { dropJournal(); }

void Recorder::useJournal(const QString &folder, const QString &portName)
{
    m_journalFolder = folder;
    m_portName = portName;
}

void Recorder::begin(Clock::time_point now)
{
    m_begin = now;
    m_begun = true;
    if (m_journalFolder.isEmpty())
        return;
    try {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - now);
        m_journal = JournalWriter::create(m_journalFolder, QDateTime::currentDateTime().addMSecs(-since.count()),
                                          m_portName);
        m_journalWorks = true;
    } catch (const JournalError &error) {
        m_journalProblem = error.message();
    }
}

void Recorder::start(Clock::time_point now)
{
    if (!m_begun)
        begin(now);
    m_recording = true;
    m_lastReadingUs.reset(); // a pause is no late reading
}

void Recorder::stop()
{
    m_recording = false;
    if (m_journal && m_journalWorks)
        m_journal->requestSync();
}

void Recorder::dropJournal()
{
    if (!m_journal)
        return;
    if (unsaved())
        m_journal.reset(); // made durable, left to be offered again
    else
        m_journal->remove();
    m_journal.reset();
    m_journalWorks = false;
}

void Recorder::clear()
{
    m_savedCount = m_size; // nothing of it is to be offered again
    dropJournal();
    m_tail.clear();
    m_tail.shrink_to_fit();
    m_size = 0;
    m_tailFirst = 0;
    m_last.reset();
    m_columns = {};
    m_savedCount = 0;
    m_begun = false;
    m_writes.clear();
    m_gaps.clear();
    m_lastReadingUs.reset();
}

void Recorder::checkJournal()
{
    const std::optional<int> failure = m_journal->failure();
    if (!failure)
        return;
    m_journalWorks = false;
    m_journalProblem = QStringLiteral("Das Journal „%1“ lässt sich nicht weiterschreiben: %2.")
                           .arg(m_journal->path(), QString::fromStdString(os::errorText(*failure)));
    // From now on memory holds the whole recording, as without a journal.
    std::vector<Sample> older(m_tailFirst);
    if (!m_journal->readRows(0, older) && m_tailFirst > 0) // a disk gone, not only full
        *m_journalProblem += QStringLiteral(" Die Zeilen 1 bis %1 lassen sich auch nicht mehr lesen.").arg(m_tailFirst);
    m_tail.insert(m_tail.begin(), older.begin(), older.end());
    m_tailFirst = 0;
}

void Recorder::trimTail()
{
    if (m_tail.size() < 2 * kTailRows)
        return;
    const std::size_t keepFrom = std::min(m_journal->written(), m_size - kTailRows);
    if (keepFrom < m_tailFirst + kTailRows)
        return;
    m_tail.erase(m_tail.begin(), m_tail.begin() + std::ptrdiff_t(keepFrom - m_tailFirst));
    m_tailFirst = keepFrom;
}

bool Recorder::add(std::uint8_t status, Clock::time_point now, std::int32_t msOfDay, const LineState &lines)
{
    if (!m_recording)
        return false;
    if (!m_begun) // emptied while recording: a new recording begins here
        begin(now);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_begin);
    noteReading(elapsed.count() * 1000);
    if (m_onlyChanges && m_last && m_last->status == status && m_last->data == lines.data &&
        m_last->control == lines.control.value_or(0))
        return false;
    const auto carries = std::uint8_t((lines.control ? kCarriesControl : 0) | (lines.ackPulses ? kCarriesAck : 0));
    const Sample sample{elapsed.count() * 1000, msOfDay,  status, lines.data, lines.control.value_or(0), carries,
                        lines.ackPulses.value_or(0)};
    m_tail.push_back(sample);
    ++m_size;
    m_last = sample;
    m_columns.include(sample);
    if (m_journal && m_journalWorks) {
        m_journal->append(sample);
        checkJournal();
        if (m_journalWorks)
            trimTail();
    }
    return true;
}

void Recorder::noteReading(std::int64_t elapsedUs)
{
    const std::int64_t interval = m_interval.count();
    if (interval > 0 && m_lastReadingUs && elapsedUs - *m_lastReadingUs > 2 * interval) {
        const Gap gap{*m_lastReadingUs, elapsedUs};
        m_gaps.add(gap);
        if (m_journal && m_journalWorks)
            m_journal->appendGap(gap);
    }
    m_lastReadingUs = elapsedUs;
}

void Recorder::addWrite(std::int64_t elapsedUs, std::uint8_t value)
{
    if (!m_recording)
        return; // a pause keeps no writes
    m_writes.add(elapsedUs, value);
    if (m_journal && m_journalWorks)
        m_journal->appendWrite(elapsedUs, value);
}

std::optional<std::int64_t> Recorder::elapsedUs(Clock::time_point now) const
{
    if (!m_begun)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::microseconds>(now - m_begin).count();
}

bool Recorder::read(std::size_t first, std::span<Sample> out) const
{
    std::size_t done = 0;
    bool whole = true;
    if (first < m_tailFirst) {
        done = std::min(out.size(), m_tailFirst - first);
        whole = m_journal->readRows(first, out.first(done));
    }
    // A read that lies wholly in the journal touches no tail: m_tail may be
    // empty then, and its data() a null pointer that takes no offset.
    if (done == out.size())
        return whole;
    const std::size_t from = first + done - m_tailFirst;
    std::copy_n(m_tail.begin() + std::ptrdiff_t(from), out.size() - done, out.begin() + std::ptrdiff_t(done));
    return whole;
}

std::vector<Sample> Recorder::samples() const
{
    std::vector<Sample> all(m_size);
    (void)read(0, all); // for tests and small callers: a failed row reads as zeros
    return all;
}

void Recorder::recover(const QString &path, const ScanProgress &progress)
{
    JournalWriter::Adopted adopted = JournalWriter::adopt(path, progress);
    clear();
    m_journal = std::move(adopted.writer);
    m_journalWorks = true;
    m_size = adopted.rows;
    m_tailFirst = adopted.rows;
    m_last = adopted.last;
    m_columns = adopted.columns;
    m_writes = std::move(adopted.writes);
    m_gaps = std::move(adopted.gaps);
    m_savedCount = 0;
    m_recording = false;
    m_begun = true;
    // Times go on from the recording's start by the wall clock, and never
    // back behind its last row.
    const qint64 sinceStart =
        adopted.started.isValid() ? std::max<qint64>(adopted.started.msecsTo(QDateTime::currentDateTime()), 0) : 0;
    const qint64 after = m_last ? m_last->elapsedUs / 1000 + 1 : 0;
    m_begin = Clock::now() - std::chrono::milliseconds(std::max(sinceStart, after));
}

bool Recorder::makeDurable()
{
    if (!m_journal || !m_journalWorks)
        return false;
    const bool durable = m_journal->waitDurable();
    checkJournal();
    return durable;
}

void Recorder::markSaved(std::size_t count)
{
    m_savedCount = count;
    if (m_journal && m_journalWorks)
        m_journal->markSaved(count);
}

void Recorder::endJournalIfSaved()
{
    if (!m_journal || unsaved())
        return;
    m_journal->remove();
    m_journalWorks = false;
}

QString Recorder::journalPath() const { return m_journal && m_journalWorks ? m_journal->path() : QString(); }

std::optional<QString> Recorder::takeJournalProblem() { return std::exchange(m_journalProblem, std::nullopt); }

} // namespace recording
