// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A finished capture written to its journal and read back: the same samples
// at the same µs, the same gaps, writes, length and .sr rate; a recording's
// journal is not taken for a capture's.
#include "capture/capture_journal.h"
#include "recording/journal/journal.h"

#include <QTemporaryDir>
#include <QTest>
#include <vector>

// Lets capture::Lines be used as a column type in the data-driven test.
Q_DECLARE_METATYPE(capture::Lines)

namespace {

// The raw parts of one capture, given per row and passed to resultOf.
struct Fixture {
    std::vector<capture::Change> changes; // ticks of 100 ns
    std::vector<capture::RawGap> gaps;
    std::vector<capture::RawWrite> writes;
    std::int64_t startNs;
    std::int64_t endNs;
    std::int64_t medianNs;
};

// Builds a finished CaptureResult from a fixture: the changes go into the raw store in order, and
// the start, trigger, end and last read all come from the fixture's two times.
capture::CaptureResult resultOf(const Fixture &fixture, capture::Lines lines)
{
    capture::Settings settings;
    settings.lines = lines;
    capture::RawCapture raw(settings);
    for (const capture::Change &change : fixture.changes)
        if (!raw.changes.add(change.tick, change.word))
            qFatal("fixture too big");
    raw.gaps.assign(fixture.gaps.begin(), fixture.gaps.end());
    raw.writes = fixture.writes;
    // A fixed wall-clock start, so startedAt gives the same value for the original and the journal
    // read back.
    raw.wallStartUs = 1'765'000'000'000'000;
    raw.triggerNs = fixture.startNs;
    raw.startNs = fixture.startNs;
    raw.endNs = fixture.endNs;
    raw.lastReadNs = fixture.endNs;
    // The read count is the span divided by the median interval; for the first row, 2'000'000 /
    // 3'005 = 665.
    raw.reads = std::uint64_t(fixture.endNs / fixture.medianNs);
    // A single interval counted, in the bucket holding medianNs, so the interval histogram has
    // just that one entry.
    raw.intervals[std::size_t(fixture.medianNs / capture::kBucketNs)] = 1;
    return capture::CaptureResult(std::move(raw));
}

// Copies every row of a sample source from row 0; the read's return value is not checked, the size
// comparison in roundTrip covers a short read.
std::vector<recording::Sample> rowsOf(const recording::SampleSource &source)
{
    std::vector<recording::Sample> rows(source.size());
    (void)source.read(0, rows);
    return rows;
}

} // namespace

class TestCaptureJournal : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<capture::Lines>("lines");
        QTest::addColumn<std::vector<capture::Change>>("changes");
        QTest::addColumn<std::vector<capture::RawGap>>("gaps");
        QTest::addColumn<std::vector<capture::RawWrite>>("writes");
        QTest::addColumn<std::int64_t>("startNs");
        QTest::addColumn<std::int64_t>("endNs");
        QTest::addColumn<std::int64_t>("medianNs");

        // Ticks are 100 ns, so 5000 ticks is 500 µs; four changes in a 2 ms capture.
        QTest::newRow("status lines, edges 500 µs apart, no gap")
            << capture::Lines::Status
            << std::vector<capture::Change>{{0, 0x7F}, {5000, 0x3F}, {10000, 0x7F}, {15000, 0x3F}}
            << std::vector<capture::RawGap>{} << std::vector<capture::RawWrite>{} << std::int64_t(0)
            << std::int64_t(2'000'000) << std::int64_t(3'005);
        // The capture starts at 1 ms, so the changes at ticks 0 and 8000 (0.8 ms) come before it;
        // the gap runs 1.5 to 1.7 ms, the writes are at 1.2 and 2.4 ms, and ticks 25000 and 25001
        // fall 100 ns apart in the same µs.
        QTest::newRow("data lines, a gap and writes, kept from 1 ms on")
            << capture::Lines::All
            << std::vector<capture::Change>{{0, 0x017F}, {8000, 0x023F}, {12000, 0x037F}, {25000, 0x043F},
                                            {25001, 0x053F}}
            << std::vector<capture::RawGap>{{1'500'000, 1'700'000}}
            << std::vector<capture::RawWrite>{{1'200'000, 0x12}, {2'400'000, 0x34}} << std::int64_t(1'000'000)
            << std::int64_t(3'000'000) << std::int64_t(4'005);
        // Ticks 5 and 7 are 0.5 and 0.7 µs, both inside the first microsecond, so the journal must
        // give the same µs times as the original for them.
        QTest::newRow("a change in the first µs")
            << capture::Lines::All << std::vector<capture::Change>{{0, 0x0000}, {5, 0x0040}, {7, 0x0000}, {20, 0x0040}}
            << std::vector<capture::RawGap>{} << std::vector<capture::RawWrite>{} << std::int64_t(0)
            << std::int64_t(1'000'000) << std::int64_t(405);
        // A single change at tick 0 across 50 ms: the journal holds one state and no edge.
        QTest::newRow("no change at all")
            << capture::Lines::All << std::vector<capture::Change>{{0, 0x0000}} << std::vector<capture::RawGap>{}
            << std::vector<capture::RawWrite>{} << std::int64_t(0) << std::int64_t(50'000'000) << std::int64_t(995);
    }

    void roundTrip()
    {
        QFETCH(capture::Lines, lines);
        QFETCH(std::vector<capture::Change>, changes);
        QFETCH(std::vector<capture::RawGap>, gaps);
        QFETCH(std::vector<capture::RawWrite>, writes);
        QFETCH(std::int64_t, startNs);
        QFETCH(std::int64_t, endNs);
        QFETCH(std::int64_t, medianNs);
        const capture::CaptureResult original = resultOf({changes, gaps, writes, startNs, endNs, medianNs}, lines);
        QTemporaryDir folder;
        QString path;
        {
            const auto journal = capture::journalCapture(original, folder.path(), QStringLiteral("generator"));
            QVERIFY(journal->waitDurable());
            path = journal->path();
        }
        // The journal's summary must mark it as a capture's, not a recording's.
        QCOMPARE(recording::summarizeJournal(path).kind, recording::JournalKind::Capture);

        const auto back = capture::readCaptureJournal(path);
        const auto want = rowsOf(original);
        const auto got = rowsOf(*back);
        QCOMPARE(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            QCOMPARE(got[i].elapsedUs, want[i].elapsedUs);
            QCOMPARE(got[i].status, want[i].status);
            QCOMPARE(got[i].data, want[i].data);
        }
        // Beyond the rows, the data-byte column, duration, edge count, median rate, gaps, writes
        // and start time must all survive the round trip.
        QCOMPARE(back->columns().dataByte, original.columns().dataByte);
        QCOMPARE(back->summary().durationUs, original.summary().durationUs);
        QCOMPARE(back->summary().edges, original.summary().edges);
        QCOMPARE(back->medianRateHz(), original.medianRateHz());
        QCOMPARE(back->gaps().size(), original.gaps().size());
        for (std::size_t i = 0; i < original.gaps().size(); ++i) {
            QCOMPARE(back->gaps().at(i).fromUs, original.gaps().at(i).fromUs);
            QCOMPARE(back->gaps().at(i).toUs, original.gaps().at(i).toUs);
        }
        QCOMPARE(back->writes().size(), original.writes().size());
        for (std::size_t i = 0; i < original.writes().size(); ++i)
            QCOMPARE(back->writes().at(i), original.writes().at(i));
        QCOMPARE(capture::startedAt(*back), capture::startedAt(original));
    }

    // A journal written by a recording's writer, with two samples, must be refused by the capture
    // reader with JournalError.
    void aRecordingsJournalIsNoCapture()
    {
        QTemporaryDir folder;
        QString path;
        {
            const auto journal = recording::JournalWriter::create(folder.path(), QDateTime::currentDateTime(),
                                                                  QStringLiteral("generator"));
            journal->append({0, 0, 0x7F});
            journal->append({1000, 1, 0x3F});
            QVERIFY(journal->waitDurable());
            path = journal->path();
        }
        QVERIFY_THROWS_EXCEPTION(recording::JournalError, (void)capture::readCaptureJournal(path));
    }
};

QTEST_GUILESS_MAIN(TestCaptureJournal)
#include "tst_capture_journal.moc"
