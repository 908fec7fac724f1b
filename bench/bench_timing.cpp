// How exactly the runs step: for each stage of the speed bar and the 5 ms mode,
// "Endlos Rauf/Runter" runs on the simulated port and the times of its port
// writes give the real step period, the drift against the ideal schedule and
// the CPU time per step. Each stage runs in a process of its own, all at once.
//
//   bench_timing [--steps=N] [--stages=1,6,11,A]
#include "child_runs.h"
#include "forms/shell.h"
#include "toolkit/radio_group.h"
#include "toolkit/scroll_bar.h"
#include "widgets.h"
#include "port/port.h"
#include "process_figures.h"
#include "timestamp_port.h"
#include "toolkit/application.h"

#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::array<int, 11> kSpeeds{2000, 1500, 1350, 1000, 780, 600, 370, 280, 190, 100, 40};

// One stage in this process; prints one line of figures.
int runStage(int argc, char **argv, const QString &stage, int steps)
{
    TimestampPort port;
    const port::ScopedBackend installed(port);
    toolkit::Application application(argc, argv);
    forms::Shell windows;
    TForm1 &form1 = windows.form1();
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1))
        return 1;

    QRadioButton *item = child<toolkit::RadioGroup>(form1, "RadioGroup1")->button(3); // "Endlos Rauf/Runter"
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));

    int interval = 600;
    const double cpuBefore = cpuSeconds();
    port.startRecording();
    if (stage == u"A") {
        QTest::keyClick(child<toolkit::ScrollBar>(form1, "ScrollBar1"), 'A');
        interval = 5;
    } else {
        const int position = stage.toInt();
        QTest::keyClick(child<toolkit::ScrollBar>(form1, "ScrollBar1"), Qt::Key_Home);
        for (int i = 1; i < position; ++i)
            QTest::keyClick(child<toolkit::ScrollBar>(form1, "ScrollBar1"), Qt::Key_Right);
        interval = kSpeeds[position - 1];
    }
    // The last key restarted the period: the schedule starts now. Writes made
    // by the keys themselves are none (the bar only sets intervals).
    const auto scheduleStart = TimestampPort::Clock::now();
    port.onWrite = [&] {
        if (static_cast<int>(port.times().size()) >= steps)
            QCoreApplication::quit();
    };
    QCoreApplication::exec();
    const double cpu = cpuSeconds() - cpuBefore;

    // Writes that arrive while the loop winds down are not counted.
    std::vector<TimestampPort::Clock::time_point> times = port.times();
    times.resize(std::min<std::size_t>(times.size(), std::size_t(steps)));
    std::vector<double> periods;
    for (std::size_t i = 1; i < times.size(); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (double p : periods)
        mean += p;
    mean /= double(periods.size());
    const double median = sorted[sorted.size() / 2];
    const double p99 = sorted[std::min(sorted.size() - 1, std::size_t(std::ceil(0.99 * double(sorted.size()))) - 1)];
    const double drift =
        std::chrono::duration<double, std::milli>(times.back() - scheduleStart).count() -
        double(times.size()) * interval;
    std::printf("%s %d %zu %.3f %.3f %.3f %.3f %.1f\n", qPrintable(stage), interval, times.size(), mean,
                median, p99, drift, cpu / double(times.size()) * 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int steps = 500;
    QStringList stages{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "A"};
    QString child;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(u"--steps="))
            steps = argument.mid(8).toInt();
        else if (argument.startsWith(u"--stages="))
            stages = argument.mid(9).split(u',');
        else if (argument.startsWith(u"--child="))
            child = argument.mid(8);
    }
    if (steps < 10) {
        std::fprintf(stderr, "--steps must be at least 10\n");
        return 2;
    }
    if (!child.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return runStage(argc, argv, child, steps);
    }

    std::printf("Run step timing, \"Endlos Rauf/Runter\" on the simulated port, %d steps per stage\n", steps);
    std::printf("(periods in ms from one port write to the next; drift: last write against the ideal\n"
                " schedule, in ms; CPU per step in microseconds, window shown on the offscreen platform)\n\n");
    std::printf("%-6s %9s %6s %9s %9s %9s %9s %9s %10s\n", "stage", "interval", "steps", "mean", "median",
                "p99", "drift", "mean err", "CPU/step");
    QList<QStringList> children;
    for (const QString &stage : stages)
        children.append({QStringLiteral("--child=") + stage, QStringLiteral("--steps=%1").arg(steps)});
    const auto results = runChildren(QString::fromLocal8Bit(argv[0]), children, 8);
    int failures = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) {
            std::printf("%-6s failed\n", qPrintable(stages[int(i)]));
            ++failures;
            continue;
        }
        const QStringList &f = *results[i];
        const double interval = f[1].toDouble();
        const double error = (f[3].toDouble() - interval) / interval * 100.0;
        std::printf("%-6s %9s %6s %9s %9s %9s %9s %8.2f%% %10s\n", qPrintable(f[0]), qPrintable(f[1]),
                    qPrintable(f[2]), qPrintable(f[3]), qPrintable(f[4]), qPrintable(f[5]), qPrintable(f[6]),
                    error, qPrintable(f[7]));
    }
    return failures == 0 ? 0 : 1;
}
