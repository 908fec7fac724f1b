// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// How exactly and how cheaply the runs step. Each case is one stage of the
// speed bar or the 5 ms mode ("A" on the bar), with the window shown or hidden,
// run either by the tool ("Endlos Rauf/Runter" on the simulated port) or by
// the baseline a Qt developer would write (a QTimer::PreciseTimer stepping a
// QSpinBox; bench/baseline_window.h). The times of the port writes give the
// real step period and the drift against the ideal schedule; the process's
// CPU time gives the CPU per step. Each case runs in a process of its own.
// With --callgrind each case runs under valgrind's callgrind instead, which
// counts the instructions of the steps (load-independent; the timing figures
// are then meaningless). With --xcb the windows go to the X display in DISPLAY
// (bench/with_xvfb.sh gives one), otherwise to the offscreen platform.
//
// Before the measured steps each case runs --warmup steps (520, one cycle up
// and down) in the 5 ms mode, so the figures are those of a run going on, not
// of its first values.
//
// --compare=NAME=PROGRAM runs the tool's cases of another build's bench_timing
// too, in the same run and taking turns with this one's, on the lines NAME:
// two trees compared under the same load.
//
//   bench_timing [--steps=N] [--warmup=N] [--stages=A,11,10] [--windows=shown,hidden]
//                [--jobs=N] [--xcb] [--callgrind] [--compare=NAME=PROGRAM]...
#include "baseline_window.h"
#include "child_runs.h"
#include "counting_port.h"
#include "forms/shell.h"
#include "forms/velkan2_unit.h"
#include "own_config_folder.h"
#include "port/port.h"
#include "process_figures.h"
#include "timestamp_port.h"
#include "tool_windows.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/time/timer.h"
#include "toolkit/widgets/radio_group.h"
#include "toolkit/widgets/scroll_bar.h"
#include "widgets.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

constexpr std::array<int, 11> kSpeeds{2000, 1500, 1350, 1000, 780, 600, 370, 280, 190, 100, 40};
constexpr int kFields = 10;

// The targets: CPU per step in microseconds, and the 99th percentile of the
// period at most this much over the request.
constexpr double kCpuTargetFast = 100;   // 5 ms mode, shown
constexpr double kCpuTargetHidden = 30;  // 5 ms mode, hidden
constexpr double kCpuTargetSlow = 150;   // other stages, shown
constexpr double kP99TargetMs = 0.5;

[[nodiscard]] int intervalOf(const QString &stage)
{
    return stage == u"A" ? 5 : kSpeeds[std::size_t(std::clamp(stage.toInt(), 1, 11) - 1)];
}

[[nodiscard]] double cpuTarget(const QString &stage, const QString &window)
{
    if (window == u"hidden")
        return stage == u"A" ? kCpuTargetHidden : 0;
    if (window != u"shown")
        return 0;
    return stage == u"A" ? kCpuTargetFast : kCpuTargetSlow;
}

struct Figures {
    double mean = 0, median = 0, p99 = 0, drift = 0;
};

[[nodiscard]] Figures figuresOf(std::vector<TimestampPort::Clock::time_point> times,
                                TimestampPort::Clock::time_point scheduleStart, int interval)
{
    std::vector<double> periods;
    for (std::size_t i = 1; i < times.size(); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    std::vector<double> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    Figures f;
    for (double p : periods)
        f.mean += p;
    f.mean /= double(periods.size());
    f.median = sorted[sorted.size() / 2];
    f.p99 = sorted[std::min(sorted.size() - 1, std::size_t(std::ceil(0.99 * double(sorted.size()))) - 1)];
    f.drift = std::chrono::duration<double, std::milli>(times.back() - scheduleStart).count() -
              double(times.size()) * interval;
    return f;
}

// Runs until `steps` writes are recorded and prints the case's figures.
int measure(TimestampPort &port, const QString &impl, const QString &stage, const QString &window, int steps,
            TimestampPort::Clock::time_point scheduleStart, double cpuBefore)
{
    port.onWrite = [&] {
        if (static_cast<int>(port.times().size()) >= steps) {
            CALLGRIND_TOGGLE_COLLECT;
            port.onWrite = nullptr;
            QCoreApplication::quit();
        }
    };
    QCoreApplication::exec();
    const double cpu = cpuSeconds() - cpuBefore;
    std::vector<TimestampPort::Clock::time_point> times = port.times();
    times.resize(std::min<std::size_t>(times.size(), std::size_t(steps)));
    const int interval = intervalOf(stage);
    const Figures f = figuresOf(times, scheduleStart, interval);
    std::printf("%s %s %s %d %zu %.3f %.3f %.3f %.3f %.1f\n", qPrintable(impl), qPrintable(stage),
                qPrintable(window), interval, times.size(), f.mean, f.median, f.p99, f.drift,
                cpu / double(times.size()) * 1e6);
    return 0;
}

// Runs until `warmup` steps are made, so that what is done once per new value
// (the status label measures each of its 256 texts once) is done before the
// measured steps.
[[nodiscard]] bool warmUp(TimestampPort &port, std::size_t warmup)
{
    CountingPort counting(port);
    const port::ScopedBackend installed(counting);
    return counting.runUntil(warmup, 60'000);
}

int runTool(int argc, char **argv, const QString &stage, const QString &window, int steps, int warmup)
{
    TimestampPort port;
    const port::ScopedBackend installed(port);
    ToolWindows windows(argc, argv);
    TForm1 &form1 = windows.form1();
    if (!windows.exposed())
        return 1;
    chooseItem(child<toolkit::RadioGroup>(form1, "RadioGroup1"), 3); // "Endlos Rauf/Runter"
    auto *speed = child<toolkit::ScrollBar>(form1, "ScrollBar1");
    if (window == u"hidden") {
        child<QAction>(form1, "Eingabe1")->trigger(); // "Einlesen": the input window takes the output window's place
        // Its sampling (a read and a redrawn socket every 100 ms) would be most
        // of a hidden step's cost; the hidden figures are the step's own.
        child<toolkit::Timer>(windows.form2(), "Timer_Abtastung")->setEnabled(false);
    }
    QTest::keyClick(speed, 'A');
    if (!warmUp(port, std::size_t(warmup)))
        return 1;

    const double cpuBefore = cpuSeconds();
    CALLGRIND_TOGGLE_COLLECT;
    port.startRecording();
    // Home first, so that the stage's own key restarts the period.
    QTest::keyClick(speed, Qt::Key_Home);
    if (stage == u"A") {
        QTest::keyClick(speed, 'A');
    } else {
        for (int i = 1; i < stage.toInt(); ++i)
            QTest::keyClick(speed, Qt::Key_Right);
    }
    // The last key restarted the period: the schedule starts now. The keys
    // themselves write nothing (the bar only sets intervals).
    return measure(port, QStringLiteral("velkan"), stage, window, steps, TimestampPort::Clock::now(), cpuBefore);
}

int runBaseline(int argc, char **argv, const QString &stage, const QString &window, int steps, int warmup)
{
    TimestampPort port;
    const port::ScopedBackend installed(port);
    QApplication application(argc, argv);
    BaselineWindow baseline(5);
    if (window == u"shown") {
        baseline.show();
        if (!QTest::qWaitForWindowExposed(&baseline))
            return 1;
    }
    baseline.start();
    if (!warmUp(port, std::size_t(warmup)))
        return 1;
    const double cpuBefore = cpuSeconds();
    CALLGRIND_TOGGLE_COLLECT;
    port.startRecording();
    baseline.setInterval(intervalOf(stage));
    return measure(port, QStringLiteral("qtimer"), stage, window, steps, TimestampPort::Clock::now(), cpuBefore);
}

// The machine's floor: a loop without Qt that sleeps to each step's absolute
// deadline and writes and reads the port; what one wake-up costs here.
int runBare(const QString &stage, int steps)
{
    TimestampPort port;
    const int interval = intervalOf(stage);
    const double cpuBefore = cpuSeconds();
    port.startRecording();
    const auto start = TimestampPort::Clock::now();
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int i = 0; i < steps; ++i) {
        deadline.tv_nsec += long(interval) * 1'000'000;
        while (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        port.out(port::kDataRegister, i & 0xFF);
        (void)port.in(port::kDataRegister);
    }
    const double cpu = cpuSeconds() - cpuBefore;
    const Figures f = figuresOf(port.times(), start, interval);
    std::printf("bare %s - %d %zu %.3f %.3f %.3f %.3f %.1f\n", qPrintable(stage), interval, port.times().size(),
                f.mean, f.median, f.p99, f.drift, cpu / double(port.times().size()) * 1e6);
    return 0;
}

// The instructions counted in a callgrind output file; -1 when unreadable.
[[nodiscard]] double instructionsIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').front().toDouble();
    return -1;
}

[[nodiscard]] QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char **argv)
{
    // The windows keep no frame in the user's configuration, and find none there.
    const OwnConfigFolder config(OwnConfigFolder::Use::Empty);
    int steps = 400;
    int warmup = 520;
    int jobs = 2;
    bool xcb = false;
    bool callgrind = false;
    QStringList stages{"A", "11", "10"};
    QStringList windows{"shown", "hidden"};
    QString child;
    QList<std::pair<QString, QString>> compared; // name, program
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(u"--steps="))
            steps = argument.mid(8).toInt();
        else if (argument.startsWith(u"--warmup="))
            warmup = argument.mid(9).toInt();
        else if (argument.startsWith(u"--stages="))
            stages = argument.mid(9).split(u',');
        else if (argument.startsWith(u"--windows="))
            windows = argument.mid(10).split(u',');
        else if (argument.startsWith(u"--jobs="))
            jobs = argument.mid(7).toInt();
        else if (argument == u"--xcb")
            xcb = true;
        else if (argument == u"--callgrind")
            callgrind = true;
        else if (argument.startsWith(u"--child="))
            child = argument.mid(8);
        else if (argument.startsWith(u"--compare=") && argument.indexOf(u'=', 10) > 10)
            compared.append({argument.mid(10).section(u'=', 0, 0), argument.mid(10).section(u'=', 1)});
    }
    if (steps < 10) {
        std::fprintf(stderr, "--steps must be at least 10\n");
        return 2;
    }
    if (!child.isEmpty()) {
        const QStringList parts = child.split(u':');
        if (parts.size() != 3)
            return 2;
        if (parts[0] == u"bare")
            return runBare(parts[1], steps);
        if (parts[0] == u"qtimer")
            return runBaseline(argc, argv, parts[1], parts[2], steps, warmup);
        return runTool(argc, argv, parts[1], parts[2], steps, warmup);
    }

    if (xcb && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "--xcb without DISPLAY: using the offscreen platform\n");
        xcb = false;
    }
    qputenv("QT_QPA_PLATFORM", xcb ? "xcb" : "offscreen");
    std::printf("Run step timing: \"Endlos Rauf/Runter\" of the tool (velkan) beside a plain\n"
                "QTimer::PreciseTimer stepping a QSpinBox (qtimer), on the simulated port,\n"
                "%d steps per case after %d to warm up, %d cases at a time, %s platform%s\n",
                steps, warmup, jobs, xcb ? "xcb" : "offscreen", callgrind ? ", under callgrind" : "");
    std::printf("machine: %d CPUs, load average %s at the start\n", QThread::idealThreadCount(),
                qPrintable(loadAverage()));
    std::printf("(periods in ms from one port write to the next; over: p99 - interval; drift: last\n"
                " write against the ideal schedule, ms; CPU per step in microseconds%s)\n\n",
                callgrind ? "; Ir: instructions per step" : "");
    std::printf("%-5s %6s %-6s %-6s %6s %9s %9s %9s %7s %8s %9s %11s\n", "stage", "ms", "window", "run", "steps",
                "mean", "median", "p99", "over", "drift", callgrind ? "Ir/step" : "CPU/step", "CPU target");

    QTemporaryDir outputs;
    QList<QStringList> children;
    QStringList outFiles;
    // Each case: the line's name, the program, and what its child runs.
    struct Case {
        QString name, program, impl, stage, window;
    };
    const QString self = QString::fromLocal8Bit(argv[0]);
    QList<Case> cases;
    for (const QString &stage : stages) {
        for (const QString &window : windows) {
            cases.append({QStringLiteral("velkan"), self, QStringLiteral("velkan"), stage, window});
            for (const auto &[name, program] : compared)
                cases.append({name, program, QStringLiteral("velkan"), stage, window});
            cases.append({QStringLiteral("qtimer"), self, QStringLiteral("qtimer"), stage, window});
        }
        if (!callgrind)
            cases.append({QStringLiteral("bare"), self, QStringLiteral("bare"), stage, QStringLiteral("-")});
    }
    for (const Case &c : cases) {
        QStringList arguments{c.program, QStringLiteral("--child=%1:%2:%3").arg(c.impl, c.stage, c.window),
                              QStringLiteral("--steps=%1").arg(steps),
                              QStringLiteral("--warmup=%1").arg(warmup)};
        const QString outFile = outputs.filePath(QStringLiteral("callgrind.%1").arg(children.size()));
        if (callgrind)
            arguments = QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
                                    QStringLiteral("--callgrind-out-file=") + outFile} +
                        arguments;
        children.append(arguments);
        outFiles.append(outFile);
    }
    // env runs each case's own program; valgrind runs it under callgrind.
    const QString program = callgrind ? QStringLiteral("valgrind") : QStringLiteral("env");
    const auto results = runChildren(program, children, kFields, jobs);
    int failures = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) {
            std::printf("%s failed\n", qPrintable(children[qsizetype(i)].join(u' ')));
            ++failures;
            continue;
        }
        QStringList f = *results[i];
        f[0] = cases[qsizetype(i)].name;
        const double interval = f[3].toDouble();
        const double over = f[7].toDouble() - interval;
        QString cost = f[9];
        if (callgrind)
            cost = QString::number(instructionsIn(outFiles[qsizetype(i)]) / f[4].toDouble(), 'f', 0);
        const double target = cpuTarget(f[1], f[2]);
        QString verdict = QStringLiteral("-");
        if (cases[qsizetype(i)].impl == u"velkan" && target > 0 && !callgrind)
            verdict = QStringLiteral("%1 %2").arg(target, 0, 'f', 0).arg(f[9].toDouble() <= target ? "ok" : "over");
        else if (target > 0)
            verdict = QString::number(target, 'f', 0);
        std::printf("%-5s %6s %-6s %-6s %6s %9s %9s %9s %+7.2f %8s %9s %11s\n", qPrintable(f[1]), qPrintable(f[3]),
                    qPrintable(f[2]), qPrintable(f[0]), qPrintable(f[4]), qPrintable(f[5]), qPrintable(f[6]),
                    qPrintable(f[7]), over, qPrintable(f[8]), qPrintable(cost), qPrintable(verdict));
    }
    std::printf("\nbare: a loop without Qt sleeping to each step's deadline, then writing and reading\n"
                "the port; its CPU per step is what one wake-up costs on this machine.\n");
    std::printf("\nTargets for the tool on an idle machine: CPU per step at most %.0f us in the 5 ms mode\n"
                "shown, %.0f us hidden, %.0f us at the other stages shown; p99 at most %+.1f ms over the\n"
                "request at every stage.\n",
                kCpuTargetFast, kCpuTargetHidden, kCpuTargetSlow, kP99TargetMs);
    return failures == 0 ? 0 : 1;
}
