// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The summary the timing diagram draws from: the levels of a stretch of time
// as the rows give them, for a constant line, a toggling one, a glitch inside
// one block, a pause, lines without a value, and rows taken in while they
// arrive; every stretch checked against a walk over its rows.
#include "port/status_lines.h"
#include "recording/level_summary.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using recording::LevelSummary;
using recording::LineLevels;
using recording::Sample;
using Samples = std::vector<Sample>;
Q_DECLARE_METATYPE(Samples)

namespace {

constexpr int kError = 0; // the first status line, pin 15, not inverted

Sample at(std::int64_t ms, bool errorHigh)
{
    std::array<bool, port::kStatusLines.size()> high{};
    high[kError] = errorHigh;
    return {ms, 0, port::statusFor(high)};
}

// Rows every 5 ms with ERROR as `level(row)` gives it.
template <typename Level>
Samples every5ms(int rows, Level level, std::int64_t start = 0)
{
    Samples samples;
    for (int row = 0; row < rows; ++row)
        samples.push_back(at(start + 5 * row, level(row)));
    return samples;
}

// The levels by a walk over the rows.
LineLevels walked(const Samples &samples, LevelSummary::Rows rows)
{
    LineLevels levels;
    for (std::size_t row = rows.first; row <= rows.last && !rows.empty(); ++row)
        levels |= recording::levelsOf(samples[row]);
    return levels;
}

} // namespace

class TestLevelSummary : public QObject {
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void everyStretchAgreesWithTheRows();
    void timesFindTheirRows();
    void linesWithoutValueShowNeitherLevel();
    void rowsTakenInAsTheyArrive();
    void emptiedSourceIsSummarisedAfresh();
};

void TestLevelSummary::levels_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<double>("fromMs");
    QTest::addColumn<double>("toMs");
    QTest::addColumn<bool>("high");
    QTest::addColumn<bool>("low");
    QTest::addColumn<bool>("lastHolds"); // as a register's write holds until the next

    const Samples constant = every5ms(100'000, [](int) { return true; });
    QTest::newRow("constant line, whole recording") << constant << 0.0 << 500'000.0 << true << false << false;
    QTest::newRow("constant line, one pixel of 1 ms") << constant << 1234.0 << 1235.0 << true << false << false;

    const Samples toggling = every5ms(100'000, [](int row) { return row % 2 == 1; });
    QTest::newRow("toggling line, zoomed out") << toggling << 0.0 << 499'995.0 << true << true << false;
    QTest::newRow("toggling line, within one low reading") << toggling << 1000.0 << 1004.0 << false << true << false;
    QTest::newRow("toggling line, within one high reading") << toggling << 1006.0 << 1009.0 << true << false << false;
    QTest::newRow("toggling line, across an edge") << toggling << 1004.0 << 1006.0 << true << true << false;

    // Row 517 sits inside a block of 16 rows and inside larger blocks.
    const Samples glitch = every5ms(100'000, [](int row) { return row == 517; });
    QTest::newRow("glitch, zoomed out") << glitch << 0.0 << 500'000.0 << true << true << false;
    QTest::newRow("glitch, its own reading") << glitch << 2585.0 << 2589.0 << true << false << false;
    QTest::newRow("glitch, the stretch after it") << glitch << 2590.0 << 500'000.0 << false << true << false;
    QTest::newRow("glitch, the stretch before it") << glitch << 0.0 << 2585.0 << false << true << false;

    // Paused for about ten seconds: the last level holds through the gap.
    Samples paused = every5ms(100, [](int) { return false; });
    const Samples resumed = every5ms(100, [](int) { return true; }, 10'000);
    paused.insert(paused.end(), resumed.begin(), resumed.end());
    QTest::newRow("pause, inside the gap") << paused << 600.0 << 9000.0 << false << true << false;
    QTest::newRow("pause, up to the row after it") << paused << 9000.0 << 10'000.0 << false << true << false;
    QTest::newRow("pause, across the row after it") << paused << 9999.0 << 10'001.0 << true << true << false;
    QTest::newRow("pause, after the last reading") << paused << 10'496.0 << 11'000.0 << false << false << false;
    QTest::newRow("pause, before the first reading") << paused << -100.0 << 0.0 << false << false << false;
    QTest::newRow("after the last row, where it holds") << paused << 10'496.0 << 11'000.0 << true << false << true;
    QTest::newRow("before the first row, where the last holds") << paused << -100.0 << 0.0 << false << false << true;
}

void TestLevelSummary::levels()
{
    QFETCH(Samples, samples);
    QFETCH(double, fromMs);
    QFETCH(double, toMs);
    QFETCH(bool, high);
    QFETCH(bool, low);
    QFETCH(bool, lastHolds);

    const recording::SampleSpan source(samples);
    LevelSummary summary(source);
    summary.sync();
    const LevelSummary::Rows rows = summary.rowsBetween(fromMs, toMs, lastHolds);
    const LineLevels levels = rows.empty() ? LineLevels{} : summary.levels(rows.first, rows.last);
    QCOMPARE(levels.wasHigh(recording::lane::kStatus + kError), high);
    QCOMPARE(levels.wasLow(recording::lane::kStatus + kError), low);
    QCOMPARE(levels, walked(samples, rows));
}

void TestLevelSummary::everyStretchAgreesWithTheRows()
{
    // Status bytes at random, with long quiet stretches between, so that
    // blocks of every size hold one level or both.
    QRandomGenerator random(25);
    Samples samples;
    std::uint8_t status = 0x7F;
    for (int row = 0; row < 200'000; ++row) {
        if (random.bounded(1000) == 0)
            status = std::uint8_t(random.bounded(256));
        samples.push_back({std::int64_t(row) * 5, 0, status});
    }
    const recording::SampleSpan source(samples);
    LevelSummary summary(source);
    summary.sync();
    for (int i = 0; i < 2000; ++i) {
        std::size_t first = random.bounded(std::uint32_t(samples.size()));
        std::size_t last = random.bounded(std::uint32_t(samples.size()));
        if (first > last)
            std::swap(first, last);
        if (i % 2) // short stretches too, within a block or across one edge
            last = std::min(samples.size() - 1, first + random.bounded(40));
        QCOMPARE(summary.levels(first, last), walked(samples, {first, last}));
    }
}

void TestLevelSummary::timesFindTheirRows()
{
    // Times with repeats (several readings in one ms) and gaps, as a binary
    // search over every row would find them.
    QRandomGenerator random(3);
    Samples samples;
    std::int64_t t = 7;
    for (int row = 0; row < 5000; ++row) {
        t += random.bounded(4) == 0 ? 0 : random.bounded(1, 30);
        samples.push_back({t, 0, 0x7F});
    }
    const recording::SampleSpan source(samples);
    LevelSummary summary(source);
    summary.sync();
    const auto time = [](double us, const Sample &s) { return us < double(s.elapsedUs); };
    const auto before = [](const Sample &s, double us) { return double(s.elapsedUs) < us; };
    for (int i = 0; i < 3000; ++i) {
        const double ms = random.bounded(-20, int(t) + 20) + (i % 3 ? 0.0 : 0.5);
        QCOMPARE(summary.rowsBefore(ms),
                 std::size_t(std::lower_bound(samples.begin(), samples.end(), ms, before) - samples.begin()));
        QCOMPARE(summary.rowsUpTo(ms),
                 std::size_t(std::upper_bound(samples.begin(), samples.end(), ms, time) - samples.begin()));
    }
}

void TestLevelSummary::linesWithoutValueShowNeitherLevel()
{
    Samples samples = every5ms(50, [](int) { return true; });
    samples[20].data = 0x01; // the data lines read in for one row only
    const recording::SampleSpan source(samples);
    LevelSummary summary(source);
    summary.sync();
    const LineLevels all = summary.levels(0, samples.size() - 1);
    QVERIFY(all.wasHigh(recording::lane::kData));
    QVERIFY(!all.wasLow(recording::lane::kData));
    QVERIFY(all.wasLow(recording::lane::kData + 1));
    const LineLevels without = summary.levels(21, samples.size() - 1);
    for (int line = recording::lane::kData; line < recording::lane::kCount; ++line)
        QVERIFY2(!without.wasHigh(line) && !without.wasLow(line), qPrintable(QString::number(line)));
}

void TestLevelSummary::rowsTakenInAsTheyArrive()
{
    const Samples all = every5ms(70'000, [](int row) { return row / 3 % 7 == 0; });
    Samples growing;
    recording::SampleSpan source(growing);
    LevelSummary summary(source);
    QRandomGenerator random(7);
    std::size_t next = 0;
    while (next < all.size()) {
        const std::size_t count = std::min<std::size_t>(all.size() - next, 1 + random.bounded(3000));
        growing.insert(growing.end(), all.begin() + std::ptrdiff_t(next), all.begin() + std::ptrdiff_t(next + count));
        next += count;
        source = recording::SampleSpan(growing);
        summary.sync();
        QCOMPARE(summary.rows(), growing.size());
        const std::size_t first = random.bounded(std::uint32_t(growing.size()));
        QCOMPARE(summary.levels(first, growing.size() - 1), walked(growing, {first, growing.size() - 1}));
        QCOMPARE(summary.levels(0, growing.size() - 1), walked(growing, {0, growing.size() - 1}));
    }
}

void TestLevelSummary::emptiedSourceIsSummarisedAfresh()
{
    Samples samples = every5ms(5000, [](int) { return true; });
    recording::SampleSpan source(samples);
    LevelSummary summary(source);
    summary.sync();
    samples = every5ms(300, [](int) { return false; });
    source = recording::SampleSpan(samples);
    summary.sync();
    QCOMPARE(summary.rows(), std::size_t(300));
    const LineLevels levels = summary.levels(0, 299);
    QVERIFY(!levels.wasHigh(recording::lane::kStatus + kError));
}

QTEST_GUILESS_MAIN(TestLevelSummary)
#include "tst_level_summary.moc"
