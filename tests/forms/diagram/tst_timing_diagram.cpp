// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram driven as a user drives it: its lanes for the columns a
// recording has, zooming, scrolling and "Alles" moving the visible stretch of
// time as they should, the cursor reading the levels the samples hold, and a
// running recording drawn once per display frame, by its new columns only;
// the data register's writes as the byte and its lines above the readings.
#include "forms/diagram/timing_diagram.h"
#include "port/status_lines.h"
#include "recording/recorder.h"
#include "recording/write_log.h"
#include "test_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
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

// The time a cursor text gives, in µs.
double microseconds(QString text)
{
    const QStringList parts = text.split(u' ');
    const double value = parts.value(0).replace(u',', u'.').toDouble();
    const QString unit = parts.value(1);
    return value * (unit == u"s" ? 1e6 : unit == u"ms" ? 1e3 : 1);
}

// A diagram over `samples`, shown at kWidth pixels with all its lanes; rows
// added later arrive as a recording brings them.
struct Shown {
    explicit Shown(const Samples &rows) : samples(rows), source(samples)
    {
        diagram.setSource(source);
        diagram.resize(kWidth, diagram.sizeHint().height());
        diagram.show();
        QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    }
    // The time the cursor shows at x, in µs.
    double timeAt(int x)
    {
        QTest::mouseMove(&diagram, QPoint(x, 20));
        return microseconds(diagram.cursorTime());
    }
    void add(const Sample &sample)
    {
        samples.push_back(sample);
        source = recording::SampleSpan(samples);
        diagram.rowsArrived();
    }

    Samples samples;
    recording::SampleSpan source;
    forms::TimingDiagram diagram;
};

// 1000 ms at 5 ms with ERROR (the first lane) high from 100 to 250 ms and
// from 600 ms on: its edges at 100, 250 and 600 ms.
Samples knownEdges()
{
    Samples samples;
    for (std::int64_t t = 0; t < 1000; t += 5) {
        const bool high = (t >= 100 && t < 250) || t >= 600;
        samples.push_back({t * 1000, 0, port::statusFor({high, false, false, false, false})});
    }
    return samples;
}

// The pixel row in the middle of the first lane, and the pixel column at `ms`.
int firstLaneY(const forms::TimingDiagram &diagram) { return diagram.fontMetrics().height() + 8 + 8; }
int xAtMs(Shown &w, double ms)
{
    const double t0 = w.timeAt(kWidth / 2);
    const double t1 = w.timeAt(kWidth / 2 + 100);
    return int(std::lround(kWidth / 2 + (ms * 1000 - t0) / ((t1 - t0) / 100)));
}

// Counts the diagram's paints, how many pixels each drew and where the view
// ended as it drew.
struct PaintCounter : QObject {
    explicit PaintCounter(forms::TimingDiagram &diagram) : diagram(diagram) { diagram.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            int area = 0;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                area += rect.width() * rect.height();
            areas.push_back(area);
            ends.push_back(diagram.toUs());
        }
        return false;
    }
    const forms::TimingDiagram &diagram;
    std::vector<int> areas; // pixels
    std::vector<double> ends; // the view's end, µs
};

enum class Action { WheelUp, WheelDown, CtrlWheelUp, Plus, Minus, DragRight, ArrowLeft, ArrowRight, Home, End, Fit };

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
    void markersJumpFromEdgeToEdge_data();
    void markersJumpFromEdgeToEdge();
    void markersMeasureTheStretch();
    void rightDragZoomsToTheRegion();
    void keysWorkAfterAWheelZoom();
    void wheelScrollsLanesThatDoNotFit();
    void hiddenLanesKeepTheOrder();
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
    const QStringList data{"Pin 2 D0 Eingang", "Pin 3 D1 Eingang", "Pin 4 D2 Eingang", "Pin 5 D3 Eingang",
                           "Pin 6 D4 Eingang", "Pin 7 D5 Eingang", "Pin 8 D6 Eingang", "Pin 9 D7 Eingang"};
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
    QVERIFY(diagram.sizeHint().height() >= names.size() * diagram.fontMetrics().height());
}

void TestTimingDiagram::view_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<double>("spanFactor"); // the new span over the old one
    QTest::addColumn<double>("shift"); // fromUs moved by this share of the span, or pixels for a drag (NaN: not checked)
    QTest::addColumn<bool>("anchored");     // the time under the mouse stays there

    const double unchecked = std::nan("");
    QTest::newRow("wheel up zooms in around the mouse") << Action::WheelUp << 1 / 1.25 << unchecked << true;
    QTest::newRow("wheel down zooms out around the mouse") << Action::WheelDown << 1.25 << unchecked << true;
    QTest::newRow("Ctrl and the wheel zoom in around the mouse") << Action::CtrlWheelUp << 1 / 1.25 << unchecked << true;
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
    const double last = double(w.samples.back().elapsedUs);
    // "Alles" at first: the whole recording.
    QCOMPARE(w.diagram.fromUs(), 0.0);
    QVERIFY(std::abs(w.diagram.toUs() - last) < 1e-6 * last);

    // Zoomed in around the middle first, so that every way is open.
    const QPoint middle(kWidth - 200, 20);
    QTest::mouseMove(&w.diagram, middle);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&w.diagram, Qt::Key_Plus);
    const double from = w.diagram.fromUs();
    const double span = w.diagram.toUs() - from;
    QVERIFY(from > 0 && w.diagram.toUs() < last);
    const double perPixel = (w.timeAt(middle.x() + 100) - w.timeAt(middle.x())) / 100;
    const double before = w.timeAt(middle.x());

    switch (action) {
    case Action::WheelUp:
    case Action::WheelDown:
    case Action::CtrlWheelUp: {
        const int delta = action == Action::WheelDown ? -120 : 120;
        const Qt::KeyboardModifiers keys = action == Action::CtrlWheelUp ? Qt::ControlModifier : Qt::NoModifier;
        QWheelEvent wheel(middle, w.diagram.mapToGlobal(middle), {}, {0, delta}, Qt::NoButton, keys,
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

    const double newSpan = w.diagram.toUs() - w.diagram.fromUs();
    if (!std::isnan(spanFactor))
        QVERIFY2(std::abs(newSpan / span - spanFactor) < 1e-6, qPrintable(QString::number(newSpan / span)));
    if (!std::isnan(shift)) {
        // A drag moves by pixels, the keys by a share of the width.
        const double expected = action == Action::DragRight ? shift * perPixel : shift * span;
        const double moved = w.diagram.fromUs() - from;
        QVERIFY2(std::abs(moved - expected) < 0.02 * std::abs(expected),
                 qPrintable(QStringLiteral("moved %1, expected %2").arg(moved).arg(expected)));
    }
    if (anchored)
        QVERIFY2(std::abs(w.timeAt(middle.x()) - before) <= 2 * perPixel, qPrintable(w.diagram.cursorTime()));
    switch (action) {
    case Action::Home: QCOMPARE(w.diagram.fromUs(), 0.0); break;
    case Action::End: QVERIFY(std::abs(w.diagram.toUs() - last) < 1e-6 * last); break;
    case Action::Fit:
        QCOMPARE(w.diagram.fromUs(), 0.0);
        QVERIFY(std::abs(w.diagram.toUs() - last) < 1e-6 * last);
        break;
    default: break;
    }
}

void TestTimingDiagram::markersJumpFromEdgeToEdge_data()
{
    QTest::addColumn<double>("clickMs");
    QTest::addColumn<QList<int>>("keys"); // Qt::Key_Right or Qt::Key_Left, each with Ctrl
    QTest::addColumn<QList<double>>("markerMs"); // marker 1 after each key

    const int next = Qt::Key_Right;
    const int previous = Qt::Key_Left;
    QTest::newRow("next edges from the beginning") << 20.0 << QList{next, next, next} << QList{100.0, 250.0, 600.0};
    QTest::newRow("previous edges from a low stretch") << 400.0 << QList{previous, previous} << QList{250.0, 100.0};
    QTest::newRow("back and forth") << 120.0 << QList{next, previous, previous} << QList{250.0, 100.0, 100.0};
    QTest::newRow("no edge after the last one") << 600.0 << QList{next, next} << QList{-1.0, -1.0};
}

void TestTimingDiagram::markersJumpFromEdgeToEdge()
{
    QFETCH(double, clickMs);
    QFETCH(QList<int>, keys);
    QFETCH(QList<double>, markerMs);

    Shown w(knownEdges());
    const int x = xAtMs(w, clickMs);
    QTest::mouseClick(&w.diagram, Qt::LeftButton, {}, QPoint(x, firstLaneY(w.diagram)));
    QVERIFY(w.diagram.markerUs(0));
    const double clicked = *w.diagram.markerUs(0);
    QVERIFY2(std::abs(clicked / 1000 - clickMs) < 5, qPrintable(QString::number(clicked)));
    for (int i = 0; i < keys.size(); ++i) {
        QTest::keyClick(&w.diagram, Qt::Key(keys[i]), Qt::ControlModifier);
        // -1: the marker stays where it was.
        const double expected = markerMs[i] < 0 ? clicked : markerMs[i] * 1000;
        QCOMPARE(*w.diagram.markerUs(0), expected);
    }
    QVERIFY(!w.diagram.markerUs(1));
    QVERIFY(w.diagram.measurement().isEmpty());
}

void TestTimingDiagram::markersMeasureTheStretch()
{
    Shown w(knownEdges());
    const int y = firstLaneY(w.diagram);
    QTest::mouseClick(&w.diagram, Qt::LeftButton, {}, QPoint(xAtMs(w, 50), y));
    QTest::keyClick(&w.diagram, Qt::Key_Right, Qt::ControlModifier);
    // Shift and a click: the second marker, which the edge keys then move.
    QTest::mouseClick(&w.diagram, Qt::LeftButton, Qt::ShiftModifier, QPoint(xAtMs(w, 300), y));
    QTest::keyClick(&w.diagram, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(*w.diagram.markerUs(0), 100'000.0);
    QCOMPARE(*w.diagram.markerUs(1), 250'000.0);
    QCOMPARE(w.diagram.measurement(), QStringLiteral("Δt = 150 ms  (6,67 Hz)"));
    QTest::keyClick(&w.diagram, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(&w.diagram, Qt::Key_Delete);
    QVERIFY(!w.diagram.markerUs(0) && !w.diagram.markerUs(1));
    QVERIFY(w.diagram.measurement().isEmpty());
}

void TestTimingDiagram::rightDragZoomsToTheRegion()
{
    Shown w(counting(60'000));
    const int from = kWidth - 400;
    const int to = kWidth - 150;
    const double fromUs = w.timeAt(from);
    const double toUs = w.timeAt(to);
    const double perPixel = (toUs - fromUs) / (to - from);
    QTest::mousePress(&w.diagram, Qt::RightButton, {}, QPoint(to, 30));
    QTest::mouseMove(&w.diagram, QPoint((from + to) / 2, 30));
    QTest::mouseMove(&w.diagram, QPoint(from, 30));
    QTest::mouseRelease(&w.diagram, Qt::RightButton, {}, QPoint(from, 30));
    QVERIFY2(std::abs(w.diagram.fromUs() - fromUs) <= perPixel, qPrintable(QString::number(w.diagram.fromUs())));
    QVERIFY2(std::abs(w.diagram.toUs() - toUs) <= perPixel, qPrintable(QString::number(w.diagram.toUs())));
    // A left drag still pans: the span stays.
    const double span = w.diagram.toUs() - w.diagram.fromUs();
    QTest::mousePress(&w.diagram, Qt::LeftButton, {}, QPoint(from, 30));
    QTest::mouseMove(&w.diagram, QPoint(from + 40, 30));
    QTest::mouseRelease(&w.diagram, Qt::LeftButton, {}, QPoint(from + 40, 30));
    QVERIFY(std::abs(w.diagram.toUs() - w.diagram.fromUs() - span) < 1e-6 * span);
    QVERIFY(w.diagram.fromUs() < fromUs);
}

void TestTimingDiagram::keysWorkAfterAWheelZoom()
{
    // The diagram beside a control that has the focus, as in the window.
    QWidget window;
    auto *other = new QLineEdit(&window);
    Samples samples = counting(60'000);
    const recording::SampleSpan source(samples);
    auto *diagram = new forms::TimingDiagram(&window);
    diagram->setSource(source);
    diagram->setGeometry(0, 30, kWidth, diagram->sizeHint().height());
    window.resize(kWidth, 30 + diagram->height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QPoint middle(kWidth / 2, 40);
    QWheelEvent wheel(middle, diagram->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(diagram, &wheel);
    QVERIFY(diagram->hasFocus());
    const double span = diagram->toUs() - diagram->fromUs();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
    QVERIFY(std::abs((diagram->toUs() - diagram->fromUs()) / span - 1 / 1.25) < 1e-6);
}

void TestTimingDiagram::wheelScrollsLanesThatDoNotFit()
{
    Samples samples = counting(2000);
    samples[0].carries = recording::kCarriesControl | recording::kCarriesAck;
    samples[0].data = 0;
    Shown w(samples);
    // Room for a few of the 18 lanes only.
    w.diagram.resize(kWidth, w.diagram.minimumSizeHint().height() + 20);
    const double from = w.diagram.fromUs();
    const double to = w.diagram.toUs();
    auto *bar = w.diagram.findChild<QScrollBar *>(QStringLiteral("Diagramm_Spuren"));
    QVERIFY(bar && bar->isVisible());
    const QPoint middle(kWidth / 2, 40);
    QWheelEvent wheel(middle, w.diagram.mapToGlobal(middle), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w.diagram, &wheel);
    QVERIFY(bar->value() > 0);
    // The time stays as it was.
    QCOMPARE(w.diagram.fromUs(), from);
    QCOMPARE(w.diagram.toUs(), to);
}

void TestTimingDiagram::hiddenLanesKeepTheOrder()
{
    Shown w(counting(2000));
    const QStringList all = w.diagram.laneNames();
    w.diagram.setLaneShown(QStringLiteral("Pin 13 SELECT"), false);
    w.diagram.setLaneShown(QStringLiteral("Pin 10 ACK"), false);
    QCOMPARE(w.diagram.laneNames(), (QStringList{"Pin 15 ERROR", "Pin 12 PAPER END", "Pin 11 BUSY"}));
    QCOMPARE(w.diagram.allLaneNames(), all);
    // The cursor reads the lanes shown.
    QTest::mouseMove(&w.diagram, QPoint(kWidth / 2, 30));
    QCOMPARE(w.diagram.cursorLevels().size(), qsizetype(3));
    // Shown again, in its place.
    w.diagram.setLaneShown(QStringLiteral("Pin 13 SELECT"), true);
    QCOMPARE(w.diagram.laneNames(),
             (QStringList{"Pin 15 ERROR", "Pin 13 SELECT", "Pin 12 PAPER END", "Pin 11 BUSY"}));
}

void TestTimingDiagram::cursorReadsTheSamples()
{
    Shown w(counting(2000));
    QVERIFY(w.diagram.cursorLevels().isEmpty());
    for (const int x : {kWidth - 500, kWidth - 333, kWidth - 200, kWidth - 91, kWidth - 2}) {
        QTest::mouseMove(&w.diagram, QPoint(x, 30));
        const double ms = microseconds(w.diagram.cursorTime()) / 1000;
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
    // Tall enough again for the lanes it gained.
    w.diagram.resize(kWidth, w.diagram.sizeHint().height());
    const QStringList names = w.diagram.laneNames();
    QCOMPARE(names.mid(0, 3), (QStringList{"Ausgabe-Byte", "Pin 2 D0 Ausgabe", "Pin 3 D1 Ausgabe"}));
    QCOMPARE(names[8], QStringLiteral("Pin 9 D7 Ausgabe"));
    QCOMPARE(names[9], QStringLiteral("Pin 15 ERROR"));
    for (const int x : {kWidth - 480, kWidth - 250, kWidth - 3}) {
        const double ms = w.timeAt(x) / 1000;
        // The last write at or before the cursor's time.
        const int step = std::clamp(int(std::floor((ms * 1000 - 123) / 40'000)), 0, 49);
        const int value = 0x30 + step;
        const QStringList levels = w.diagram.cursorLevels();
        QCOMPARE(levels.size(), names.size());
        QCOMPARE(levels[0], QStringLiteral("$%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
        for (int bit = 0; bit < 8; ++bit)
            QCOMPARE(levels[1 + bit], QString::number((value >> bit) & 1));
    }
}

void TestTimingDiagram::runningRecordingDrawsPerFrame()
{
    Shown w(counting(200));
    // Zoomed in to the end: the view follows at its scale.
    QTest::keyClick(&w.diagram, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&w.diagram, Qt::Key_Plus);
    QTest::keyClick(&w.diagram, Qt::Key_End);
    QTest::qWait(100);
    PaintCounter paints(w.diagram);
    const double followedTo = w.diagram.toUs();

    // A row every millisecond for 600 ms, as a fast recording brings them:
    // as many as the time gone asks for, however late a loaded machine comes
    // back from the wait. Each row 250 µs on: a frame moves the view by a
    // twentieth of it.
    QElapsedTimer clock;
    clock.start();
    int rows = 0;
    std::int64_t t = w.samples.back().elapsedUs;
    while (clock.elapsed() < 600) {
        for (const auto due = clock.elapsed(); rows <= due; ++rows) {
            t += 250;
            w.add({t, 0, std::uint8_t((t / 2000) << 3)});
        }
        QTest::qWait(1);
    }
    QTest::qWait(100);
    const auto frames = clock.elapsed() / 16 + 2;
    QVERIFY2(std::ssize(paints.areas) <= frames,
             qPrintable(QStringLiteral("%1 paints in %2 frames").arg(paints.areas.size()).arg(frames)));
    QVERIFY2(std::ssize(paints.areas) < rows / 4, qPrintable(QString::number(paints.areas.size())));
    QVERIFY(!paints.areas.empty());
    // Each frame draws what came in, not the whole diagram. A frame that comes
    // late on a loaded machine may have to draw more: the view has moved by
    // more than a strip of it since the frame before.
    const int whole = w.diagram.width() * w.diagram.height();
    const double span = w.diagram.toUs() - w.diagram.fromUs();
    double endBefore = followedTo;
    int wide = 0;
    for (std::size_t i = 0; i < paints.areas.size(); ++i) {
        const bool movedLittle = paints.ends[i] - endBefore < span / 8;
        wide += paints.areas[i] > whole / 4 && movedLittle;
        endBefore = paints.ends[i];
    }
    QVERIFY2(wide <= 1, qPrintable(QStringLiteral("%1 of %2 paints over a quarter of the diagram, the view moved "
                                                  "by less than an eighth")
                                       .arg(wide)
                                       .arg(paints.areas.size())));
    // And the view has followed to the last row.
    QVERIFY(w.diagram.toUs() >= double(t));
    QVERIFY(w.diagram.fromUs() > 0);
}

void TestTimingDiagram::rowsOutsideTheViewDrawNothing()
{
    Shown w(counting(10'000));
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&w.diagram, Qt::Key_Plus);
    QTest::keyClick(&w.diagram, Qt::Key_Home);
    const double to = w.diagram.toUs();
    QTest::qWait(100);
    PaintCounter paints(w.diagram);
    for (int i = 0; i < 100; ++i) {
        w.add({w.samples.back().elapsedUs + 5'000, 0, 0});
        QTest::qWait(2);
    }
    QTest::qWait(100);
    QCOMPARE(paints.areas.size(), std::size_t(0));
    QCOMPARE(w.diagram.toUs(), to);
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
    diagram.resize(kWidth, diagram.sizeHint().height());
    diagram.show();
    QVERIFY(QTest::qWaitForWindowExposed(&diagram));
    QTest::mouseMove(&diagram, QPoint(kWidth - 100, 30));
    QVERIFY(!diagram.cursorLevels().join(QString()).isEmpty());
    // "Leeren": the rows and the writes gone, the panel says so once.
    recorder.clear();
    writes.clear();
    diagram.rowsArrived();
    // Before any frame passes, the diagram shows an empty second and reads no row.
    QCOMPARE(diagram.fromUs(), 0.0);
    QCOMPARE(diagram.toUs(), 1e6);
    QCOMPARE(diagram.laneNames().size(), qsizetype(port::kStatusLines.size()));
    QVERIFY(diagram.cursorLevels().join(QString()).isEmpty());
    diagram.repaint();
}

VELKAN_TEST_MAIN(TestTimingDiagram)
#include "tst_timing_diagram.moc"
