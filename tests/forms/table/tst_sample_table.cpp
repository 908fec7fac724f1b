// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The table of a recording of a day at 5 ms (17 million rows) in the input
// window's view: scrolled to the end, dragged to a place and wheeled it shows
// the rows there, every cell made from the source's own rows; the view costs
// little memory, and jumping about the recording reads it in bounded memory.
// The rows are made as they are read, so the test itself holds none.
#include "forms/table/sample_model.h"
#include "toolkit/widgets/windowed_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <QTest>

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace {

constexpr std::size_t kDayAt5Ms = 17'280'000;

// Row i: read at 5 ms steps from 08:00, its status byte the row's low byte.
recording::Sample syntheticRow(std::size_t i)
{
    return {std::int64_t(i * 5) * 1000, std::int32_t((8 * 3'600'000 + i * 5) % 86'400'000), std::uint8_t(i)};
}

class SyntheticSource final : public recording::SampleSource {
public:
    [[nodiscard]] std::size_t size() const override { return rows; }
    bool read(std::size_t first, std::span<recording::Sample> out) const override
    {
        if (first + out.size() > rows) {
            QTest::qFail("a read beyond the rows", __FILE__, __LINE__);
            return false;
        }
        ++reads;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = syntheticRow(first + i);
        return true;
    }
    [[nodiscard]] recording::Columns columns() const override { return {}; }
    mutable std::atomic<int> reads = 0;
    std::size_t rows = kDayAt5Ms;
};

// AddressSanitizer's red zones widen every allocation, so the resident set
// shows its allocator more than the table; the bounds hold for the build
// without it, which the other test runs check.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kResidentSetTells = false;
#else
constexpr bool kResidentSetTells = true;
#endif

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
    void followsAGrowingRecording();
    void keys();
};

void TestSampleTable::scrolledToTheEnd()
{
    SyntheticSource source;
    forms::SampleModel model(source);
    QCOMPARE(model.rowCount(), int(kDayAt5Ms));

    const long before = residentKiB();
    toolkit::WindowedTable view;
    view.verticalHeader()->setDefaultSectionSize(20);
    view.setRowsModel(&model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.scrollToBottom();
    QCoreApplication::processEvents();
    // A header entry for each of the day's rows would be some 130 MiB.
    const long grown = residentKiB() - before;
    QVERIFY2(!kResidentSetTells || grown < 16 * 1024, qPrintable(QStringLiteral("the view took %1 KiB").arg(grown)));

    // The rows in view, as the view's own model gives them.
    const auto shown = [&view](int y) {
        const int row = view.rowAt(y);
        QStringList cells;
        for (int column = 0; column < view.model()->columnCount(); ++column)
            cells << view.model()->index(row, column).data().toString();
        return cells.join(u';');
    };
    const int bottom = view.viewport()->height() - 1;
    // 17 280 000 rows of 5 ms from 08:00: the last read at 08:00 + 86 399,995 s.
    QCOMPARE(shown(bottom), QStringLiteral("17280000;86399995;07:59:59,995;255;1;1;1;1;0"));
    QCOMPARE(rowText(model, 0), QStringLiteral("1;0;08:00:00,000;0;0;0;0;0;1"));

    // The scroll bar spans the day: dragged to row 1 000 000, the view shows it at the top.
    auto *bar = view.findChild<QScrollBar *>(QStringLiteral("Bildlauf_Zeilen"));
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(1'000'000);
    QCoreApplication::processEvents();
    QCOMPARE(view.topRow(), 1'000'000);
    QCOMPARE(shown(1), QStringLiteral("1000001;5000000;09:23:20,000;64;0;0;0;1;1"));
    // The wheel moves on from there, also past the edge of the rows the view holds.
    for (int turn = 0; turn < 20'000; ++turn) {
        QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
    }
    const int wheeled = view.topRow();
    QVERIFY2(wheeled > 1'000'000 + 40'000, qPrintable(QString::number(wheeled)));
    QCOMPARE(bar->value(), wheeled);
    QCOMPARE(shown(1).section(u';', 0, 0), QString::number(wheeled + 1));
    bar->setValue(0);
    QCoreApplication::processEvents();
    QCOMPARE(shown(1), rowText(model, 0));
}

void TestSampleTable::boundedWhileJumping()
{
    SyntheticSource source;
    forms::SampleModel model(source);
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
    QVERIFY2(!kResidentSetTells || grown < 8 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));

    // Rows near each other come from one block: a view's page is one read.
    const int readsOnePage = source.reads;
    for (int row = 5000; row < 5040; ++row)
        (void)rowText(model, row);
    QVERIFY(source.reads - readsOnePage <= 2);
}

// A recording that grows past the rows the view holds at once, the view kept
// at its end as the input window keeps it while recording.
void TestSampleTable::followsAGrowingRecording()
{
    SyntheticSource source;
    source.rows = 0;
    forms::SampleModel model(source);
    toolkit::WindowedTable view;
    view.verticalHeader()->setDefaultSectionSize(20);
    view.setRowsModel(&model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *bar = view.findChild<QScrollBar *>(QStringLiteral("Bildlauf_Zeilen"));
    QVERIFY(bar);
    const int bottom = view.viewport()->height() - 1;
    for (const std::size_t rows : {60'000, 65'536, 65'537, 70'000, 100'000, 100'050, 300'000, 300'001}) {
        source.rows = rows;
        model.sync();
        view.scrollToBottom();
        QCoreApplication::processEvents();
        const QString last = view.model()->index(view.rowAt(bottom), 0).data().toString();
        QCOMPARE(last, QString::number(rows));
        QCOMPARE(bar->isVisible(), rows > std::size_t(toolkit::RowWindow::kRows));
        QVERIFY(view.model()->rowCount() <= toolkit::RowWindow::kRows);
    }
}

// The keys move the current row through the whole day, past the edges of
// the rows the view holds, and it stays on its row of the recording.
void TestSampleTable::keys()
{
    SyntheticSource source;
    forms::SampleModel model(source);
    toolkit::WindowedTable view;
    view.verticalHeader()->setDefaultSectionSize(20);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setRowsModel(&model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.setCurrentIndex(view.model()->index(0, 0));
    const auto currentText = [&view] { return view.currentIndex().data().toString(); };

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.currentRow(), int(kDayAt5Ms) - 1);
    QCOMPARE(currentText(), QString::number(kDayAt5Ms));
    QVERIFY(view.visualRect(view.currentIndex()).intersects(view.viewport()->rect()));

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view.currentRow(), 0);
    QCOMPARE(view.topRow(), 0);
    // Page by page past the middle of the rows held, where they move on.
    int pages = 0;
    const int page = view.viewport()->height() / 20;
    while (view.currentRow() < 100'000 && pages < 20'000) {
        const int before = view.currentRow();
        QTest::keyClick(&view, Qt::Key_PageDown);
        ++pages;
        // A page on, never a jump where the rows held move on.
        const int step = view.currentRow() - before;
        QVERIFY2(step > 0 && step <= page, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(view.currentRow())));
        QCOMPARE(currentText(), QString::number(view.currentRow() + 1));
        QVERIFY(view.visualRect(view.currentIndex()).intersects(view.viewport()->rect()));
    }
    QVERIFY2(view.currentRow() >= 100'000, qPrintable(QString::number(view.currentRow())));
    QVERIFY(view.visualRect(view.currentIndex()).intersects(view.viewport()->rect()));
    QVERIFY(view.selectionModel()->isSelected(view.currentIndex()));
    const int reached = view.currentRow();
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(view.currentRow(), reached - 1);
}

QTEST_MAIN(TestSampleTable)
#include "tst_sample_table.moc"
