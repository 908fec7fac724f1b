// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The log of the data register's writes: what goes in comes out, by index, in
// blocks and by time, across the chunks it keeps them in; steady steps, jitter,
// pauses of any length, equal times and a clock that seems to go back.
#include "recording/write_log.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

using recording::WriteLog;
using Writes = std::vector<WriteLog::Write>;

Q_DECLARE_METATYPE(Writes)

namespace {

// `count` writes `step` µs apart from `from`, each off by up to ±jitter µs,
// counting up from `value`.
Writes steps(std::int64_t from, int count, std::int64_t step, int jitter = 0, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> off(-jitter, jitter);
    Writes writes;
    for (int i = 0; i < count; ++i)
        writes.push_back({from + i * step + (jitter ? off(random) : 0), std::uint8_t(i)});
    std::sort(writes.begin(), writes.end(),
              [](const WriteLog::Write &a, const WriteLog::Write &b) { return a.elapsedUs < b.elapsedUs; });
    return writes;
}

Writes joined(Writes a, const Writes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestWriteLog : public QObject {
    Q_OBJECT

private slots:
    void readsBack_data();
    void readsBack();
    void earlierTimeKeptAtTheLast();
    void clearEmpties();
};

void TestWriteLog::readsBack_data()
{
    QTest::addColumn<Writes>("writes");

    const auto chunk = int(WriteLog::kChunk);
    QTest::newRow("one write") << Writes{{0, 7}};
    QTest::newRow("one chunk exactly") << steps(0, chunk, 5000);
    QTest::newRow("steady 5 ms steps over many chunks") << steps(0, 10 * chunk + 3, 5000);
    QTest::newRow("jittered steps") << steps(123, 5 * chunk, 5000, 900);
    QTest::newRow("every write at the same time") << Writes(std::size_t(3 * chunk), {42, 9});
    QTest::newRow("equal times across a chunk boundary")
        << joined(steps(0, chunk - 2, 10), Writes(6, {chunk * 10, 1}));
    QTest::newRow("a pause of days between two runs")
        << joined(steps(0, chunk + 5, 1000), steps(std::int64_t(4) * 86'400'000'000, chunk, 1000));
    QTest::newRow("steps from 1 µs to hours")
        << Writes{{0, 1}, {1, 2}, {3, 3}, {3'600'000'003, 4}, {3'600'000'004, 5}, {7'200'000'000, 6}};
}

void TestWriteLog::readsBack()
{
    QFETCH(Writes, writes);

    WriteLog log;
    for (const WriteLog::Write &write : writes)
        log.add(write.elapsedUs, write.value);
    QCOMPARE(log.size(), writes.size());
    QCOMPARE(log.last(), writes.back());
    for (std::size_t i = 0; i < writes.size(); ++i)
        QCOMPARE(log.at(i), writes[i]);

    // Blocks from every start that crosses a chunk's edge, and the whole.
    Writes all(writes.size());
    log.read(0, all);
    QCOMPARE(all, writes);
    for (std::size_t first = 0; first < writes.size(); first += 7) {
        Writes block(std::min<std::size_t>(WriteLog::kChunk + 5, writes.size() - first));
        log.read(first, block);
        QVERIFY(std::equal(block.begin(), block.end(), writes.begin() + std::ptrdiff_t(first)));
    }

    // By time: each write's time, just before and just after it, and beyond both ends.
    const auto expected = [&writes](std::int64_t time) {
        return std::size_t(std::lower_bound(writes.begin(), writes.end(), time,
                                            [](const WriteLog::Write &w, std::int64_t t) { return w.elapsedUs < t; }) -
                           writes.begin());
    };
    for (const WriteLog::Write &write : writes)
        for (const std::int64_t time : {write.elapsedUs - 1, write.elapsedUs, write.elapsedUs + 1})
            QCOMPARE(log.lowerBound(time), expected(time));
    QCOMPARE(log.lowerBound(writes.front().elapsedUs - 1'000'000), std::size_t(0));
    QCOMPARE(log.lowerBound(writes.back().elapsedUs + 1'000'000), writes.size());
}

void TestWriteLog::earlierTimeKeptAtTheLast()
{
    WriteLog log;
    log.add(5000, 1);
    log.add(4000, 2);
    QCOMPARE(log.at(1), (WriteLog::Write{5000, 2}));
    QCOMPARE(log.lowerBound(5000), std::size_t(0));
}

void TestWriteLog::clearEmpties()
{
    WriteLog log;
    for (const WriteLog::Write &write : steps(1000, 500, 5000))
        log.add(write.elapsedUs, write.value);
    log.clear();
    QVERIFY(log.empty());
    QCOMPARE(log.memoryBytes(), std::size_t(0));
    QCOMPARE(log.lowerBound(0), std::size_t(0));
    log.add(10, 3);
    QCOMPARE(log.at(0), (WriteLog::Write{10, 3}));
}

QTEST_GUILESS_MAIN(TestWriteLog)
#include "tst_write_log.moc"
