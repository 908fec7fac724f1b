// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The time axis on paper: for spans from microseconds to hours and widths from
// the input window's to a wide screen, the unit, the labels as they read, and
// that no label sticks out of the plot or touches the next; the times as the
// cursor writes them.
#include "forms/diagram/time_axis.h"
#include "test_main.h"

#include <QFontMetrics>
#include <QTest>

using forms::diagram::TimeUnit;

namespace {

// A plain measure: 7 pixels a character, so that the expected labels do not
// depend on the fonts installed.
int sevenEach(const QString &text) { return int(text.size()) * 7; }

// Collects the labels of the axis's ticks in their order, leaving out ticks that carry no label,
// so the expected lists below name only the labelled ones.
QStringList labels(const forms::diagram::TimeAxis &axis)
{
    QStringList texts;
    for (const forms::diagram::AxisTick &tick : axis.ticks)
        if (!tick.label.isEmpty())
            texts << tick.label;
    return texts;
}

} // namespace

class TestTimeAxis : public QObject {
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void noLabelClippedOrOverlapping_data();
    void noLabelClippedOrOverlapping();
    void timeText_data();
    void timeText();
    void measurement_data();
    void measurement();
};

void TestTimeAxis::labels_data()
{
    QTest::addColumn<double>("fromUs");
    QTest::addColumn<double>("spanUs");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");

    // 2e6 µs over 180 px is about 11111 µs a pixel; a 1000 ms step is then 90 px, the only step
    // here where "1000 ms" (49 px at seven a character) has room beside its neighbour.
    QTest::newRow("two seconds in the input window: ms, whole")
        << 0.0 << 2e6 << 180 << QStringList{"0 ms", "1000 ms"};
    // 2e6 µs over 1600 px is 1250 µs a pixel, so 100 ms ticks stand 80 px apart and "1000 ms" at
    // 49 px fits; 2000 ms falls on the right edge at x 1600, where a label has no room, so the
    // list ends at 1900 ms.
    QTest::newRow("two seconds over a wide screen")
        << 0.0 << 2e6 << 1600
        << QStringList{"0 ms",    "100 ms",  "200 ms",  "300 ms",  "400 ms",  "500 ms",  "600 ms",
                       "700 ms",  "800 ms",  "900 ms",  "1000 ms", "1100 ms", "1200 ms", "1300 ms",
                       "1400 ms", "1500 ms", "1600 ms", "1700 ms", "1800 ms", "1900 ms"};
    // 60e6 µs over 700 px puts 10 s ticks about 117 px apart; 60 s lies on the right edge and has
    // no label.
    QTest::newRow("a minute: seconds without padding")
        << 0.0 << 60e6 << 700 << QStringList{"0 s", "10 s", "20 s", "30 s", "40 s", "50 s"};
    // From 100 s, ticks every 2 s stand 70 px apart and "100 s" is 35 px wide; the unit stays
    // seconds although the numbers grow.
    QTest::newRow("late in a long recording, seconds throughout")
        << 100e6 << 20e6 << 700
        << QStringList{"100 s", "102 s", "104 s", "106 s", "108 s", "110 s", "112 s", "114 s", "116 s", "118 s"};
    // 5000 µs over 700 px puts 500 µs ticks 70 px apart, and each label such as "1000 µs" counts
    // seven characters, 49 px.
    QTest::newRow("a few ms zoomed in: µs")
        << 1000.0 << 5000.0 << 700
        << QStringList{"1000 µs", "1500 µs", "2000 µs", "2500 µs", "3000 µs",
                       "3500 µs", "4000 µs", "4500 µs", "5000 µs", "5500 µs"};
    QStringList halves;
    // The tenths 100 to 195 in steps of 5 give 10, 10,5, 11 up to 19,5: whole values lose the
    // comma, the others keep one decimal.
    for (int tenths = 100; tenths < 200; tenths += 5)
        halves << QStringLiteral("%1 ms").arg(QString::number(tenths / 10.0).replace(u'.', u','));
    // 10e3 µs over 3000 px puts 0,5 ms ticks 150 px apart.
    QTest::newRow("half milliseconds: decimal comma, no trailing zero") << 10e3 << 10e3 << 3000 << halves;
    QStringList fifths;
    // Steps of 2 tenths give 10, 10,2 up to 19,8; at 3000 px over 10e6 µs a 0,2 s step is 60 px
    // against a 42 px label such as "10,2 s".
    for (int tenths = 100; tenths < 200; tenths += 2)
        fifths << QStringLiteral("%1 s").arg(QString::number(tenths / 10.0).replace(u'.', u','));
    QTest::newRow("fractions of a second") << 10e6 << 10e6 << 3000 << fifths;
    // 8 µs over 700 px puts whole µs 87,5 px apart; 8 µs sits on the right edge and has no label.
    QTest::newRow("fractions of a µs")
        << 0.0 << 8.0 << 700 << QStringList{"0 µs", "1 µs", "2 µs", "3 µs", "4 µs", "5 µs", "6 µs", "7 µs"};
    // 2e6 µs over 400 px is 5000 µs a pixel; from 1050 ms the 500 ms ticks lie at x 90, 190 and
    // 290, while 1000 ms would lie left of x 0.
    QTest::newRow("beginning between ticks: no label left of the plot")
        << 1050e3 << 2e6 << 400 << QStringList{"1500 ms", "2000 ms", "2500 ms"};
}

void TestTimeAxis::labels()
{
    QFETCH(double, fromUs);
    QFETCH(double, spanUs);
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    // The second argument is µs a pixel, derived from the span and the width; sevenEach keeps the
    // widths independent of fonts.
    const auto axis = forms::diagram::timeAxis(fromUs, spanUs / width, width, sevenEach);
    // Joined with '|' so that a mismatch prints both whole lists in one message.
    QCOMPARE(::labels(axis).join(u'|'), expected.join(u'|'));
}

void TestTimeAxis::noLabelClippedOrOverlapping_data()
{
    QTest::addColumn<double>("fromUs");
    QTest::addColumn<double>("spanUs");
    QTest::addColumn<int>("width");

    // 4 widths, 9 spans and 3 starts give 108 rows; the spans reach from 3 µs to a day and sit on
    // both sides of unit changes, as 9999 against 10e3 µs and 9.99e6 against 10e6 µs.
    for (const int width : {120, 180, 700, 1700}) {
        for (const double span : {3.0, 77.0, 9999.0, 10e3, 1.3e6, 9.99e6, 10e6, 3600e6, 86'400e6}) {
            for (const double from : {0.0, 123'456.0, 85'000e6}) {
                QTest::addRow("%d px, %g µs from %g µs", width, span, from) << from << span << width;
            }
        }
    }
}

void TestTimeAxis::noLabelClippedOrOverlapping()
{
    QFETCH(double, fromUs);
    QFETCH(double, spanUs);
    QFETCH(int, width);
    // Real font metrics here, unlike sevenEach, so the spacing holds for the fonts in use.
    const QFontMetrics metrics(QGuiApplication::font());
    const auto measure = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    const auto axis = forms::diagram::timeAxis(fromUs, spanUs / width, width, measure);
    // The second term holds only when width is under 60 px, so every row here, at 120 px and more,
    // must give ticks.
    QVERIFY(!axis.ticks.empty() || spanUs / width * 60 > spanUs);
    // Starts at -1 so that a first label at x 0 passes the strict check below.
    int previousEnd = -1;
    QString unit;
    for (const forms::diagram::AxisTick &tick : axis.ticks) {
        QVERIFY(tick.x >= 0 && tick.x <= width);
        if (tick.label.isEmpty())
            continue;
        QVERIFY2(tick.labelLeft >= 0 && tick.labelLeft + tick.labelWidth <= width, qPrintable(tick.label));
        // Strictly greater: a label that begins where the previous one ends counts as touching.
        QVERIFY2(tick.labelLeft > previousEnd, qPrintable(tick.label));
        QCOMPARE(tick.labelWidth, measure(tick.label));
        previousEnd = tick.labelLeft + tick.labelWidth;
        // One unit in the view, no trailing zeros after a comma.
        const QString own = tick.label.section(u' ', 1);
        QVERIFY2(unit.isEmpty() || own == unit, qPrintable(tick.label));
        unit = own;
        const QString number = tick.label.section(u' ', 0, 0);
        // After a comma the last digit must not be 0, so "10,50" fails while "10" without a comma
        // may end in zero.
        QVERIFY2(!number.contains(u',') || !number.endsWith(u'0'), qPrintable(tick.label));
    }
}

void TestTimeAxis::timeText_data()
{
    QTest::addColumn<double>("us");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // 1250 µs is 1.250 ms at three decimals; the trailing zero goes, giving "1,25 ms".
    QTest::newRow("ms with a comma") << 1250.0 << int(TimeUnit::Ms) << 3 << "1,25 ms";
    QTest::newRow("whole seconds drop the comma") << 3e6 << int(TimeUnit::S) << 3 << "3 s";
    QTest::newRow("µs") << 17.0 << int(TimeUnit::Us) << 0 << "17 µs";
    QTest::newRow("rounded to the decimals") << 1234.5678 << int(TimeUnit::Ms) << 2 << "1,23 ms";
    // -0.0001 µs rounds to zero at two decimals in ms and must not read "-0".
    QTest::newRow("no minus zero") << -0.0001 << int(TimeUnit::Ms) << 2 << "0 ms";
}

void TestTimeAxis::timeText()
{
    QFETCH(double, us);
    QFETCH(int, unit);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(forms::diagram::timeText(us, TimeUnit(unit), decimals), expected);
}

void TestTimeAxis::measurement_data()
{
    QTest::addColumn<double>("deltaUs");
    QTest::addColumn<double>("resolutionUs");
    QTest::addColumn<QString>("expected");

    // 1250 µs is 0.00125 s, and 1 / 0.00125 s gives 800 Hz.
    QTest::newRow("1,25 ms at a µs a pixel") << 1250.0 << 1.0 << "Δt = 1,25 ms  (800 Hz)";
    // 1 / 0.15 s is 6.666… Hz, written with two decimals as "6,67 Hz".
    QTest::newRow("150 ms, rounded to the pixel") << 150'004.0 << 500.0 << "Δt = 150 ms  (6,67 Hz)";
    // 1 / 400 µs is 2500 Hz, written as "2,5 kHz".
    QTest::newRow("µs, kHz") << 400.0 << 0.5 << "Δt = 400 µs  (2,5 kHz)";
    // 1 / 0.25 µs is 4 MHz.
    QTest::newRow("a fraction of a µs, MHz") << 0.25 << 0.01 << "Δt = 0,25 µs  (4 MHz)";
    // 1 / 2.5 s is 0.4 Hz, so below a hertz the unit stays Hz.
    QTest::newRow("seconds, below a Hz") << 2.5e6 << 1e4 << "Δt = 2,5 s  (0,4 Hz)";
    QTest::newRow("backwards is the same stretch") << -1250.0 << 1.0 << "Δt = 1,25 ms  (800 Hz)";
    // A zero stretch has no 1/Δt, so the text stops after the time.
    QTest::newRow("no stretch, no frequency") << 0.0 << 1.0 << "Δt = 0 µs";
}

void TestTimeAxis::measurement()
{
    QFETCH(double, deltaUs);
    QFETCH(double, resolutionUs);
    QFETCH(QString, expected);
    QCOMPARE(forms::diagram::measurementText(deltaUs, resolutionUs), expected);
}

VELKAN_TEST_MAIN(TestTimeAxis)
#include "tst_time_axis.moc"
