// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The value bar repaints during a run exactly when QProgressBar itself would,
// also after what changes a chunk's share of the bar: a new size, shown or
// hidden, a new orientation, a style with other chunks.
#include "test_main.h"
#include "toolkit/widgets/progress_bar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QTest>

namespace {

enum class Change { None, Resize, ResizeHidden, Orientation, Style };

class WideChunks : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_ProgressBarChunkWidth)
            return 40;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Counts the paint events of the two bars, ours and QProgressBar as Qt has it.
struct Fixture : QObject {
    toolkit::ProgressBar bar;
    QProgressBar reference;
    int barPaints = 0;
    int referencePaints = 0;

    explicit Fixture(QSize size)
    {
        for (QProgressBar *each : {static_cast<QProgressBar *>(&bar), &reference}) {
            each->setRange(0, 255);
            each->setTextVisible(false);
            each->resize(size);
            each->installEventFilter(this);
            each->show();
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++(watched == &bar ? barPaints : referencePaints);
        return false;
    }
    // Which steps from..to repainted each bar. Posted events only: the
    // bar's settle timer must not draw in between.
    void run(int from, int to, QList<bool> &ours, QList<bool> &theirs)
    {
        QCoreApplication::sendPostedEvents();
        for (int value = from; value <= to; ++value) {
            barPaints = referencePaints = 0;
            bar.setPosition(value);
            reference.setValue(value);
            QCoreApplication::sendPostedEvents();
            ours.append(barPaints > 0);
            theirs.append(referencePaints > 0);
        }
    }
};

} // namespace

class TestProgressBar : public QObject {
    Q_OBJECT

private slots:
    void repaintsLikeQProgressBar_data();
    void repaintsLikeQProgressBar();
};

void TestProgressBar::repaintsLikeQProgressBar_data()
{
    QTest::addColumn<QSize>("start");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QSize>("size");

    QTest::newRow("unchanged") << QSize(60, 16) << Change::None << QSize(60, 16);
    QTest::newRow("widened while shown") << QSize(60, 16) << Change::Resize << QSize(600, 16);
    QTest::newRow("narrowed while shown") << QSize(600, 16) << Change::Resize << QSize(30, 16);
    QTest::newRow("widened while hidden")
        << QSize(60, 16) << Change::ResizeHidden << QSize(600, 16);
    QTest::newRow("turned upright and short")
        << QSize(600, 16) << Change::Orientation << QSize(16, 60);
    QTest::newRow("style with wider chunks")
        << QSize(600, 16) << Change::Style << QSize(600, 16);
}

void TestProgressBar::repaintsLikeQProgressBar()
{
    QFETCH(QSize, start);
    QFETCH(Change, change);
    QFETCH(QSize, size);
    Fixture f(start);
    WideChunks wide;
    QVERIFY(QTest::qWaitForWindowExposed(&f.bar));
    QVERIFY(QTest::qWaitForWindowExposed(&f.reference));
    QList<bool> ours;
    QList<bool> theirs;
    f.run(1, 100, ours, theirs);
    QCOMPARE(ours, theirs);

    for (QProgressBar *each : {static_cast<QProgressBar *>(&f.bar), &f.reference}) {
        switch (change) {
        case Change::None:
            break;
        case Change::Resize:
            each->resize(size);
            break;
        case Change::ResizeHidden:
            each->hide();
            each->resize(size);
            break;
        case Change::Orientation:
            each->setOrientation(Qt::Vertical);
            each->resize(size);
            break;
        case Change::Style:
            each->setStyle(&wide);
            break;
        }
    }
    // The bar steps on while hidden, then is shown and drawn whole.
    if (change == Change::ResizeHidden) {
        f.barPaints = f.referencePaints = 0;
        f.bar.setPosition(110);
        f.reference.setValue(110);
        for (QProgressBar *each : {static_cast<QProgressBar *>(&f.bar), &f.reference})
            each->show();
        QVERIFY(QTest::qWaitFor([&] { return f.barPaints > 0 && f.referencePaints > 0; }));
    }
    ours.clear();
    theirs.clear();
    f.run(111, 250, ours, theirs);
    QCOMPARE(ours, theirs);
    // Neither all nor none: the rule itself was compared.
    QVERIFY(ours.contains(true));
    QVERIFY(ours.contains(false));
}

VELKAN_TEST_MAIN(TestProgressBar)
#include "tst_progress_bar.moc"
