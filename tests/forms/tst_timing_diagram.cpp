// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram driven as a user drives it: its lanes for the columns a
// recording has, zooming, scrolling and "Alles" moving the visible stretch of
// time as they should, the cursor reading the levels the samples hold, and a
// running recording drawn once per display frame, by its new columns only;
// the data register's writes as the byte and its lines above the readings.
#include "forms/timing_diagram.h"
#include "port/status_lines.h"
#include "recording/recorder.h"
#include "recording/write_log.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>

#include <cmath>
#include <vector>

using recording::Sample;
using Samples = std::vector<Sample>;

namespace {

constexpr int kWidth = 700;

// Rows every 5 ms for `ms`; the status byte counts up every 40 ms, so that the
// lanes change at different rates.
Samples counting(std::int64_t ms, std::int64_t start = 0)
{
    Samples samples;
    for (std::int64_t t = start; t < start + ms; t += 5)
        samples.push_back({t * 1000, 0, std::uint8_t((t / 40) << 3)});
    return samples;
}

// A diagram over `samples`, shown at kWidth pixels.
struct Shown {
    explicit Shown(const Samples &rows) : samples(rows), source(samples)
    {
        diagram.setSource(source);
        diagram.resize(kWidth, diagram.minimumSizeHint().height());
        diagram.show();
        QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    }
    // The time the cursor shows at x, in ms.
    double timeAt(int x)
    {
        QTest::mouseMove(&diagram, QPoint(x, 20));
        QString text = diagram.cursorTime();
        const bool seconds = text.endsWith(QStringLiteral(" s"));
        text.chop(seconds ? 2 : 3);
        return text.replace(u',', u'.').toDouble() * (seconds ? 1000 : 1);
    }

    Samples samples;
    recording::SampleSpan source;
    forms::TimingDiagram diagram;
};

// Counts the diagram's paints and how many pixels each drew.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            int area = 0;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                area += rect.width() * rect.height();
            areas.push_back(area);
        }
        return false;
    }
    std::vector<int> areas; // pixels
};

enum class Action { WheelUp, WheelDown, Plus, Minus, DragRight, ArrowLeft, ArrowRight, Home, End, Fit };

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(recording::Sample)

class TestTimingDiagram : public QObject {
    Q_OBJECT

private slots:
    void lanes_data();
    void lanes();
    void view_data();
    void view();
    void cursorReadsTheSamples();
    void writtenLanesShowTheLastWrite();
    void runningRecordingDrawsPerFrame();
    void rowsOutsideTheViewDrawNothing();
    void emptiedRecordingIsTakenAtOnce();
};

void TestTimingDiagram::lanes_data()
{
    QTest::addColumn<Sample>("sample");
    QTest::addColumn<QStringList>("names");

    const QStringList status{"Pin 15 ERROR", "Pin 13 SELECT", "Pin 12 PAPER END", "Pin 10 ACK", "Pin 11 BUSY"};
    const QStringList data{"Pin 2 D0", "Pin 3 D1", "Pin 4 D2", "Pin 5 D3",
                           "Pin 6 D4", "Pin 7 D5", "Pin 8 D6", "Pin 9 D7"};
    const QStringList control{"Pin 1 STROBE", "Pin 14 AUTOFEED", "Pin 16 INIT", "Pin 17 SELECT IN"};
    QTest::newRow("status pins only") << Sample{0, 0, 0x7F} << status;
    QTest::newRow("data lines read in") << Sample{0, 0, 0x7F, 0x55} << status + data;
    QTest::newRow("control pins and ACK count")
        << Sample{0, 0, 0x7F, -1, 0x0C, recording::kCarriesControl | recording::kCarriesAck, 3}
        << status + control + QStringList{"ACK-Impulse"};
    QTest::newRow("everything") << Sample{0, 0, 0x7F, 0, 0, recording::kCarriesControl | recording::kCarriesAck, 0}
                                << status + data + control + QStringList{"ACK-Impulse"};
}

void TestTimingDiagram::lanes()
{
    QFETCH(Sample, sample);
    QFETCH(QStringList, names);
    Samples samples{{0, 0, 0x7F}, sample};
    samples[1].elapsedUs = 5'000;
    const recording::SampleSpan source(samples);
    forms::TimingDiagram diagram;
    diagram.setSource(source);
    QCOMPARE(diagram.laneNames(), names);
    // Every lane has its height: none is cut off.
    QVERIFY(diagram.minimumSizeHint().height() >= names.size() * diagram.fontMetrics().height());
}

void TestTimingDiagram::view_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<double>("spanFactor"); // the new span over the old one
    QTest::addColumn<double>("shift"); // fromMs moved by this share of the span, or pixels for a drag (NaN: not checked)
    QTest::addColumn<bool>("anchored");     // the time under the mouse stays there

    const double unchecked = std::nan("");
    QTest::newRow("wheel up zooms in around the mouse") << Action::WheelUp << 1 / 1.25 << unchecked << true;
    QTest::newRow("wheel down zooms out around the mouse") << Action::WheelDown << 1.25 << unchecked << true;
    QTest::newRow("+ zooms in around the mouse") << Action::Plus << 1 / 1.25 << unchecked << true;
    QTest::newRow("- zooms out around the mouse") << Action::Minus << 1.25 << unchecked << true;
    QTest::newRow("dragging 100 pixels right shows earlier times") << Action::DragRight << 1.0 << -100.0 << false;
    QTest::newRow("left arrow scrolls back") << Action::ArrowLeft << 1.0 << -0.125 << false;
    QTest::newRow("right arrow scrolls on") << Action::ArrowRight << 1.0 << 0.125 << false;
    QTest::newRow("Pos1 goes to the beginning") << Action::Home << 1.0 << unchecked << false;
    QTest::newRow("Ende goes to the end") << Action::End << 1.0 << unchecked << false;
    QTest::newRow("Alles fits the whole recording") << Action::Fit << unchecked << unchecked << false;
}

void TestTimingDiagram::view()
{
    QFETCH(Action, action);
    QFETCH(double, spanFactor);
    QFETCH(double, shift);
    QFETCH(bool, anchored);

    Shown w(counting(60'000));
    const double last = double(w.samples.back().elapsedUs) / 1000;
    // "Alles" at first: the whole recording.
    QCOMPARE(w.diagram.fromMs(), 0.0);
    QVERIFY(std::abs(w.diagram.toMs() - last) < 1e-6 * last);

    // Zoomed in around the middle first, so that every way is open.
    const QPoint middle(kWidth - 200, 20);
    QTest::mouseMove(&w.diagram, middle);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&w.diagram, Qt::Key_Plus);
    const double from = w.diagram.fromMs();
    const double span = w.diagram.toMs() - from;
    QVERIFY(from > 0 && w.diagram.toMs() < last);
    const double perPixel = (w.timeAt(middle.x() + 100) - w.timeAt(middle.x())) / 100;
    const double before = w.timeAt(middle.x());

    switch (action) {
    case Action::WheelUp:
    case Action::WheelDown: {
        const int delta = action == Action::WheelUp ? 120 : -120;
        QWheelEvent wheel(middle, w.diagram.mapToGlobal(middle), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&w.diagram, &wheel);
        break;
    }
    case Action::Plus: QTest::keyClick(&w.diagram, Qt::Key_Plus); break;
    case Action::Minus: QTest::keyClick(&w.diagram, Qt::Key_Minus); break;
    case Action::DragRight:
        QTest::mousePress(&w.diagram, Qt::LeftButton, {}, middle);
        QTest::mouseMove(&w.diagram, middle + QPoint(50, 0));
        QTest::mouseMove(&w.diagram, middle + QPoint(100, 0));
        QTest::mouseRelease(&w.diagram, Qt::LeftButton, {}, middle + QPoint(100, 0));
        QTest::mouseMove(&w.diagram, middle);
        break;
    case Action::ArrowLeft: QTest::keyClick(&w.diagram, Qt::Key_Left); break;
    case Action::ArrowRight: QTest::keyClick(&w.diagram, Qt::Key_Right); break;
    case Action::Home: QTest::keyClick(&w.diagram, Qt::Key_Home); break;
    case Action::End: QTest::keyClick(&w.diagram, Qt::Key_End); break;
    case Action::Fit: w.diagram.fitAll(); break;
    }

    const double newSpan = w.diagram.toMs() - w.diagram.fromMs();
    if (!std::isnan(spanFactor))
        QVERIFY2(std::abs(newSpan / span - spanFactor) < 1e-6, qPrintable(QString::number(newSpan / span)));
    if (!std::isnan(shift)) {
        // A drag moves by pixels, the keys by a share of the width.
        const double expected = action == Action::DragRight ? shift * perPixel : shift * span;
        const double moved = w.diagram.fromMs() - from;
        QVERIFY2(std::abs(moved - expected) < 0.02 * std::abs(expected),
                 qPrintable(QStringLiteral("moved %1, expected %2").arg(moved).arg(expected)));
    }
    if (anchored)
        QVERIFY2(std::abs(w.timeAt(middle.x()) - before) <= 2 * perPixel, qPrintable(w.diagram.cursorTime()));
    switch (action) {
    case Action::Home: QCOMPARE(w.diagram.fromMs(), 0.0); break;
    case Action::End: QVERIFY(std::abs(w.diagram.toMs() - last) < 1e-6 * last); break;
    case Action::Fit:
        QCOMPARE(w.diagram.fromMs(), 0.0);
        QVERIFY(std::abs(w.diagram.toMs() - last) < 1e-6 * last);
        break;
    default: break;
    }
}

void TestTimingDiagram::cursorReadsTheSamples()
{
    Shown w(counting(2000));
    QVERIFY(w.diagram.cursorLevels().isEmpty());
    for (const int x : {kWidth - 500, kWidth - 333, kWidth - 200, kWidth - 91, kWidth - 2}) {
        QTest::mouseMove(&w.diagram, QPoint(x, 30));
        QString text = w.diagram.cursorTime();
        QVERIFY2(text.endsWith(QStringLiteral(" ms")), qPrintable(text));
        text.chop(3);
        const double ms = text.replace(u',', u'.').toDouble();
        // The sample whose reading holds at that time.
        const auto row = std::upper_bound(w.samples.begin(), w.samples.end(), ms,
                                          [](double t, const Sample &s) { return t < double(s.elapsedUs) / 1000; }) -
                         w.samples.begin() - 1;
        QVERIFY(row >= 0);
        const recording::LineLevels levels = recording::levelsOf(w.samples[std::size_t(row)]);
        QStringList expected;
        for (int line = 0; line < int(port::kStatusLines.size()); ++line)
            expected << (levels.wasHigh(line) ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(w.diagram.cursorLevels(), expected);
    }
}

void TestTimingDiagram::writtenLanesShowTheLastWrite()
{
    Shown w(counting(2000));
    recording::WriteLog writes;
    // A write every 40 ms counting up from 0x30, as a run puts them out.
    for (int step = 0; step < 50; ++step)
        writes.add(std::int64_t(step) * 40'000 + 123, std::uint8_t(0x30 + step));
    w.diagram.setWriteLog(writes);
    const QStringList names = w.diagram.laneNames();
    QCOMPARE(names.mid(0, 3), (QStringList{"Ausgabe-Byte", "Pin 2 D0 Ausgabe", "Pin 3 D1 Ausgabe"}));
    QCOMPARE(names[8], QStringLiteral("Pin 9 D7 Ausgabe"));
    QCOMPARE(names[9], QStringLiteral("Pin 15 ERROR"));
    for (const int x : {kWidth - 480, kWidth - 250, kWidth - 3}) {
        const double ms = w.timeAt(x);
        // The last write at or before the cursor's time.
        const int step = std::clamp(int(std::floor((ms * 1000 - 123) / 40'000)), 0, 49);
        const int value = 0x30 + step;
        const QStringList levels = w.diagram.cursorLevels();
        QCOMPARE(levels[0], QStringLiteral("$%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
        for (int bit = 0; bit < 8; ++bit)
            QCOMPARE(levels[1 + bit], QString::number((value >> bit) & 1));
    }
}

void TestTimingDiagram::runningRecordingDrawsPerFrame()
{
    Samples samples = counting(200);
    recording::SampleSpan source(samples);
    forms::TimingDiagram diagram;
    diagram.setSource(source);
    diagram.resize(kWidth, diagram.minimumSizeHint().height());
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    // Zoomed in to the end: the view follows at its scale.
    QTest::keyClick(&diagram, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&diagram, Qt::Key_Plus);
    QTest::keyClick(&diagram, Qt::Key_End);
    QTest::qWait(100);
    PaintCounter paints(diagram);

    // A row every millisecond for 600 ms, as a fast recording brings them.
    QElapsedTimer clock;
    clock.start();
    int rows = 0;
    std::int64_t t = samples.back().elapsedUs / 1000;
    while (clock.elapsed() < 600) {
        t += 1;
        samples.push_back({t * 1000, 0, std::uint8_t((t / 8) << 3)});
        source = recording::SampleSpan(samples);
        diagram.rowsArrived();
        ++rows;
        QTest::qWait(1);
    }
    QTest::qWait(100);
    const auto frames = clock.elapsed() / 16 + 2;
    QVERIFY2(std::ssize(paints.areas) <= frames,
             qPrintable(QStringLiteral("%1 paints in %2 frames").arg(paints.areas.size()).arg(frames)));
    QVERIFY2(std::ssize(paints.areas) < rows / 4, qPrintable(QString::number(paints.areas.size())));
    QVERIFY(!paints.areas.empty());
    // Each frame draws what came in, not the whole diagram.
    const int whole = diagram.width() * diagram.height();
    const auto wide = std::count_if(paints.areas.begin(), paints.areas.end(),
                                    [whole](int area) { return area > whole / 4; });
    QVERIFY2(wide <= 1, qPrintable(QStringLiteral("%1 of %2 paints over a quarter of the diagram")
                                       .arg(wide)
                                       .arg(paints.areas.size())));
    // And the view has followed to the last row.
    QVERIFY(diagram.toMs() >= double(t));
    QVERIFY(diagram.fromMs() > 0);
}

void TestTimingDiagram::rowsOutsideTheViewDrawNothing()
{
    Samples samples = counting(10'000);
    recording::SampleSpan source(samples);
    forms::TimingDiagram diagram;
    diagram.setSource(source);
    diagram.resize(kWidth, diagram.minimumSizeHint().height());
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&diagram, Qt::Key_Plus);
    QTest::keyClick(&diagram, Qt::Key_Home);
    const double to = diagram.toMs();
    QTest::qWait(100);
    PaintCounter paints(diagram);
    for (int i = 0; i < 100; ++i) {
        samples.push_back({samples.back().elapsedUs + 5'000, 0, 0});
        source = recording::SampleSpan(samples);
        diagram.rowsArrived();
        QTest::qWait(2);
    }
    QTest::qWait(100);
    QCOMPARE(paints.areas.size(), std::size_t(0));
    QCOMPARE(diagram.toMs(), to);
}

void TestTimingDiagram::emptiedRecordingIsTakenAtOnce()
{
    // The recorder itself, whose emptying gives its memory back.
    recording::Recorder recorder;
    const auto begin = recording::Recorder::Clock::now();
    recorder.start(begin);
    for (int i = 0; i < 2000; ++i)
        recorder.add(std::uint8_t(i), begin + std::chrono::milliseconds(5 * i), 0);
    recording::WriteLog writes;
    writes.add(0, 1);
    writes.add(5'000'000, 2);
    forms::TimingDiagram diagram;
    diagram.setSource(recorder);
    diagram.setWriteLog(writes);
    diagram.resize(kWidth, diagram.minimumSizeHint().height());
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    QTest::mouseMove(&diagram, QPoint(kWidth - 100, 30));
    QVERIFY(!diagram.cursorLevels().join(QString()).isEmpty());
    // "Leeren": the rows and the writes gone, the panel says so once.
    recorder.clear();
    writes.clear();
    diagram.rowsArrived();
    // Before any frame passes, the diagram shows an empty second and reads no row.
    QCOMPARE(diagram.fromMs(), 0.0);
    QCOMPARE(diagram.toMs(), 1000.0);
    QCOMPARE(diagram.laneNames().size(), qsizetype(port::kStatusLines.size()));
    QVERIFY(diagram.cursorLevels().join(QString()).isEmpty());
    diagram.repaint();
}

VELKAN_TEST_MAIN(TestTimingDiagram)
#include "tst_timing_diagram.moc"
