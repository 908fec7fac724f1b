// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The delta-coded changes: what goes in comes out, whatever the step and
// whichever byte changes; dropping old chunks keeps the indexes and the state
// at a later time; changes 10 µs apart take under 4 bytes each.
#include "capture/change_store.h"

#include <QTest>
#include <vector>

namespace {

// Changes `step` ticks apart; the status byte every time, the data byte every third.
std::vector<capture::Change> changes(std::size_t count, std::int64_t step)
{
    std::vector<capture::Change> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({std::int64_t(i) * step, capture::Word((i & 0xFF) | ((i / 3) & 0xFF) << 8)});
    return out;
}

} // namespace

class TestChangeStore : public QObject {
    Q_OBJECT

private slots:
    void whatGoesInComesOut_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::newRow("100 ns apart") << qint64(1);
        QTest::newRow("1.6 us apart") << qint64(16);
        QTest::newRow("10 us apart") << qint64(100);
        QTest::newRow("100 ms apart") << qint64(1'000'000);
        // 36'000'000'000 ticks of 100 ns is 3600 s, one hour between changes.
        QTest::newRow("an hour apart") << qint64(36'000'000'000);
    }
    void whatGoesInComesOut()
    {
        QFETCH(qint64, step);
        // Three full chunks and 7 changes into a fourth, so the last chunk is a partial one.
        const auto in = changes(3 * capture::ChangeStore::kChunk + 7, step);
        // A budget of 64 MiB, far above what these changes need, so no add is refused.
        capture::ChangeStore store(std::size_t(64) << 20);
        for (const capture::Change &change : in)
            QVERIFY(store.add(change.tick, change.word));
        QCOMPARE(store.end(), in.size());
        std::vector<capture::Change> out(in.size());
        store.read(0, out);
        QCOMPARE(out, in);
        // A read across a chunk's border.
        std::vector<capture::Change> middle(10);
        store.read(capture::ChangeStore::kChunk - 5, middle);
        QCOMPARE(middle.front(), in[capture::ChangeStore::kChunk - 5]);
        // Half a step past change 2000 still lies before change 2001, so the lookup gives 2000;
        // with a step of 1, step / 2 is 0 and the time is change 2000's own.
        QCOMPARE(store.atOrBefore(in[2000].tick + step / 2), std::size_t(2000));
    }

    void droppingKeepsIndexesAndLaterState()
    {
        // Five chunks of changes 1 µs (10 ticks) apart.
        const auto in = changes(5 * capture::ChangeStore::kChunk, 10);
        capture::ChangeStore store(std::size_t(64) << 20);
        for (const capture::Change &change : in)
            QVERIFY(store.add(change.tick, change.word));
        const std::size_t before = store.memoryBytes();
        const std::int64_t keepFrom = in[3000].tick;
        store.dropBefore(keepFrom);
        QVERIFY(store.memoryBytes() < before);
        // Indexes stay absolute after the drop: begin moves past 0 but not past the change kept
        // from, and change 3000 is still read at index 3000.
        QVERIFY(store.begin() > 0 && store.begin() <= 3000);
        QCOMPARE(store.atOrBefore(keepFrom), std::size_t(3000));
        capture::Change change{};
        store.read(3000, {&change, 1});
        QCOMPARE(change, in[3000]);
    }

    void fullBufferRefusesAndKeepsWhatItHas()
    {
        // A 16 KiB budget, far too small for 100'000 changes, so add must refuse part way.
        capture::ChangeStore store(16 * 1024);
        std::size_t kept = 0;
        for (const capture::Change &change : changes(100'000, 100)) {
            if (!store.add(change.tick, change.word))
                break;
            ++kept;
        }
        // Some changes are kept and some refused; end counts just the kept ones, and the memory
        // stays within the budget.
        QVERIFY(kept > 0 && kept < 100'000);
        QCOMPARE(store.end(), kept);
        QVERIFY(store.memoryBytes() <= 16 * 1024);
    }

    void tenMicrosecondsApartTakeUnderFourBytes()
    {
        capture::ChangeStore store(std::size_t(64) << 20);
        const std::size_t count = 1'000'000;
        for (const capture::Change &change : changes(count, 100))
            QVERIFY(store.add(change.tick, change.word));
        // A million changes 10 µs apart must take at most 4'000'000 bytes; the actual size is
        // printed when it fails.
        QVERIFY2(store.memoryBytes() <= 4 * count, qPrintable(QString::number(store.memoryBytes())));
    }
};

QTEST_GUILESS_MAIN(TestChangeStore)
#include "tst_change_store.moc"
