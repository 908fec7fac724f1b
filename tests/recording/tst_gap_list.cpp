// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The stretches without a reading: merged as they come, found by a view's
// span against a walk over all of them, and the longest kept.
#include "recording/gap_list.h"

#include <QTest>

#include <random>
#include <vector>

using recording::Gap;
using recording::GapList;
using Gaps = std::vector<Gap>;

// Registering the vector type lets the data columns and QFETCH below carry whole lists of gaps.
Q_DECLARE_METATYPE(Gaps)

class TestGapList : public QObject {
    Q_OBJECT

private slots:
    void add_data();
    void add();
    void between();
};

// Each row feeds its gaps to add() in order, then gives the list that should remain and the
// longest length, which is the end minus the start of the widest kept gap.
void TestGapList::add_data()
{
    QTest::addColumn<Gaps>("added");
    QTest::addColumn<Gaps>("kept");
    QTest::addColumn<qint64>("longest");

    QTest::newRow("apart") << Gaps{{0, 10}, {20, 25}} << Gaps{{0, 10}, {20, 25}} << qint64(10);
    // Touching gaps merge, so {0,10} and {10,40} become {0,40}, with a longest of 40.
    QTest::newRow("touching: one gap") << Gaps{{0, 10}, {10, 40}} << Gaps{{0, 40}} << qint64(40);
    QTest::newRow("overlapping: one gap") << Gaps{{0, 10}, {5, 12}} << Gaps{{0, 12}} << qint64(12);
    QTest::newRow("inside the last: nothing new") << Gaps{{0, 100}, {20, 30}} << Gaps{{0, 100}} << qint64(100);
    // The zero-length {5,5} and reversed {9,3} leave nothing, so only {20,21} is kept, with a
    // longest of 21 - 20 = 1.
    QTest::newRow("empty and reversed: dropped") << Gaps{{5, 5}, {9, 3}, {20, 21}} << Gaps{{20, 21}} << qint64(1);
    QTest::newRow("none") << Gaps{} << Gaps{} << qint64(0);
}

void TestGapList::add()
{
    QFETCH(Gaps, added);
    QFETCH(Gaps, kept);
    QFETCH(qint64, longest);
    GapList gaps;
    for (const Gap &gap : added)
        gaps.add(gap);
    // The kept gaps are copied into a vector so they can be compared, in order, with the expected
    // list.
    QCOMPARE(Gaps(gaps.all().begin(), gaps.all().end()), kept);
    QCOMPARE(gaps.longestUs(), longest);
    // clear() must reset the longest gap to 0 as well as empty the list.
    gaps.clear();
    QVERIFY(gaps.empty());
    QCOMPARE(gaps.longestUs(), 0);
}

// between() against the gaps that overlap the span, found by a walk.
void TestGapList::between()
{
    // The fixed seed repeats the same gaps and spans on every run.
    std::mt19937 random(7);
    GapList gaps;
    std::int64_t t = 0;
    for (int i = 0; i < 2000; ++i) {
        // Each gap starts at least 1 after the previous one ends, so no two touch and all 2000 are
        // kept apart.
        t += std::int64_t(random() % 50) + 1;
        const std::int64_t length = std::int64_t(random() % 30) + 1;
        gaps.add({t, t + length});
        t += length;
    }
    for (int i = 0; i < 3000; ++i) {
        // from runs from -50 to t+49, so spans before the first gap and after the last are tried
        // too; to may equal from.
        const std::int64_t from = std::int64_t(random() % std::uint64_t(t + 100)) - 50;
        const std::int64_t to = from + std::int64_t(random() % 400);
        Gaps walked;
        for (const Gap &gap : gaps.all())
            if (gap.toUs > from && gap.fromUs < to)
                walked.push_back(gap);
        const auto found = gaps.between(from, to);
        QCOMPARE(Gaps(found.begin(), found.end()), walked);
    }
}

QTEST_APPLESS_MAIN(TestGapList)
#include "tst_gap_list.moc"
