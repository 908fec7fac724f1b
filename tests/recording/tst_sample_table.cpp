// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The table of a recording of a day at 5 ms (17 million rows) in a view:
// scrolled to the end it shows the last rows, every cell made from the
// source's own rows, and jumping about the recording reads it in bounded
// memory. The rows are made as they are read, so the test itself holds none.
#include "recording/sample_model.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace {

constexpr std::size_t kDayAt5Ms = 17'280'000;

// Row i: read at 5 ms steps from 08:00, its status byte the row's low byte.
recording::Sample syntheticRow(std::size_t i)
{
    return {std::int64_t(i * 5), std::int32_t((8 * 3'600'000 + i * 5) % 86'400'000), std::uint8_t(i)};
}

class SyntheticSource final : public recording::SampleSource {
public:
    [[nodiscard]] std::size_t size() const override { return kDayAt5Ms; }
    void read(std::size_t first, std::span<recording::Sample> out) const override
    {
        QVERIFY(first + out.size() <= kDayAt5Ms);
        ++reads;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = syntheticRow(first + i);
    }
    [[nodiscard]] recording::Columns columns() const override { return {}; }
    mutable std::atomic<int> reads = 0;
};

// The memory the process holds, in KiB.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

QString rowText(const QAbstractItemModel &model, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    return cells.join(u';');
}

} // namespace

class TestSampleTable : public QObject {
    Q_OBJECT

private slots:
    void scrolledToTheEnd();
    void boundedWhileJumping();
};

void TestSampleTable::scrolledToTheEnd()
{
    SyntheticSource source;
    recording::SampleModel model(source);
    QCOMPARE(model.rowCount(), int(kDayAt5Ms));

    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scrollToBottom();
    QCoreApplication::processEvents();

    const int last = int(kDayAt5Ms) - 1;
    const int shownLast = view.rowAt(view.viewport()->height() - 1);
    QCOMPARE(shownLast, last);
    // 17 280 000 rows of 5 ms from 08:00: the last read at 08:00 + 86 399,995 s.
    QCOMPARE(rowText(model, last), QStringLiteral("17280000;86399995;07:59:59,995;255;1;1;1;1;0"));
    QCOMPARE(rowText(model, 1'000'000), QStringLiteral("1000001;5000000;09:23:20,000;64;0;0;0;1;1"));
    QCOMPARE(rowText(model, 0), QStringLiteral("1;0;08:00:00,000;0;0;0;0;0;1"));
}

void TestSampleTable::boundedWhileJumping()
{
    SyntheticSource source;
    recording::SampleModel model(source);
    // Once round the cache, so that its blocks are all there before measuring.
    constexpr int kStride = 1031 * 17;
    for (int row = 0; row < 64 * kStride; row += kStride)
        (void)model.index(row, 3).data();
    const long before = residentKiB();
    // A cell in each of 16 000 places all over the day: a model that kept every
    // block it read would hold some 16 000 × 1024 rows, nearly 400 MiB.
    const int readsBefore = source.reads;
    for (int row = 0; row < int(kDayAt5Ms); row += int(kDayAt5Ms / 16'000))
        QCOMPARE(model.index(row, 3).data().toInt(), row & 0xFF);
    QVERIFY(source.reads - readsBefore >= 16'000);
    const long grown = residentKiB() - before;
    QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));

    // Rows near each other come from one block: a view's page is one read.
    const int readsOnePage = source.reads;
    for (int row = 5000; row < 5040; ++row)
        (void)rowText(model, row);
    QVERIFY(source.reads - readsOnePage <= 2);
}

QTEST_MAIN(TestSampleTable)
#include "tst_sample_table.moc"
