// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The tool on the kernel's parallel port driver, side by side in one run: the
// cost of one write plus read-back through ppdev; "Endlos Rauf/Runter" at 5 ms
// (window shown and hidden) and at 40 ms, with the step periods taken from the
// program's trace; and the same stepping by a Python loop with python3-parallel.
// Meant for the virtual PC (bench/vm_bench.sh), as root, where /dev/parport0 is
// free.
//
//   bench_driver [--device=/dev/parport0] [--steps=N] [--writes=N]
#include "counting_port.h"
#include "forms/shell.h"
#include "own_config_folder.h"
#include "port/port.h"
#include "port/ppdev_port.h"
#include "port/tracing_port.h"
#include "process_figures.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/radio_group.h"
#include "toolkit/widgets/scroll_bar.h"
#include "widgets.h"

#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    std::size_t steps = 0;
    double mean = 0, median = 0, p99 = 0, cpuPerStep = 0; // ms, ms, ms, µs
};

// Periods between consecutive times (seconds), in ms, and the CPU per step.
Figures figures(const std::vector<double> &times, double cpuSeconds)
{
    Figures f;
    std::vector<double> periods;
    for (std::size_t i = 1; i < times.size(); ++i)
        periods.push_back((times[i] - times[i - 1]) * 1000.0);
    if (periods.empty())
        return f;
    f.steps = times.size();
    for (double p : periods)
        f.mean += p;
    f.mean /= double(periods.size());
    std::sort(periods.begin(), periods.end());
    f.median = periods[periods.size() / 2];
    f.p99 = periods[std::min(periods.size() - 1,
                             std::size_t(std::ceil(0.99 * double(periods.size()))) - 1)];
    f.cpuPerStep = cpuSeconds / double(times.size()) * 1e6;
    return f;
}

std::unique_ptr<port::PpdevPort> openDevice(const std::string &path)
{
    auto result = port::PpdevPort::open(path);
    if (!result.port)
        std::fprintf(stderr, "%s: cannot open (errno %d)\n", path.c_str(), result.error);
    return std::move(result.port);
}

// Nanoseconds for one PPWDATA plus PPRDATA.
double writeReadCost(port::PpdevPort &device, int writes)
{
    const auto start = Clock::now();
    for (int i = 0; i < writes; ++i) {
        device.out(888, i & 0xFF);
        (void)device.in(888);
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    device.out(888, 0);
    return ns / writes;
}

// "Endlos Rauf/Runter" in the output window on the device, the port traced to
// a file as --trace does; the times of its PortOut lines give the periods.
// With `hidden` the window is hidden once the run is started, which leaves
// the steps without their drawing.
Figures toolRun(port::PpdevPort &device, bool fiveMs, bool hidden, int steps)
{
    QTemporaryFile traceFile;
    if (!traceFile.open())
        return {};
    std::FILE *sink = std::fopen(QFile::encodeName(traceFile.fileName()).constData(), "w");
    const auto start = Clock::now();
    port::TracingPort tracing(device, sink, start);
    CountingPort counting(tracing);
    const port::ScopedBackend installed(counting);
    const QString path = traceFile.fileName();
    double cpu = 0;
    qsizetype before = 0;
    {
        forms::Shell windows;
        TForm1 &form1 = windows.form1();
        form1.show();
        if (!QTest::qWaitForWindowExposed(&form1))
            return {};
        chooseItem(child<toolkit::RadioGroup>(form1, "RadioGroup1"), 3); // "Endlos Rauf/Runter"
        if (hidden)
            form1.hide();
        before = qsizetype(counting.writes());
        const double cpuBefore = cpuSeconds();
        if (fiveMs)
            QTest::keyClick(child<toolkit::ScrollBar>(form1, "ScrollBar1"), 'A'); // the typed letter, upper case
        else
            QTest::keyClick(child<toolkit::ScrollBar>(form1, "ScrollBar1"), Qt::Key_End);
        if (!counting.runUntil(std::size_t(before + steps), 600'000))
            std::fprintf(stderr, "the run did not make %d steps\n", steps);
        cpu = cpuSeconds() - cpuBefore;
        QTest::mouseClick(child<toolkit::Button>(form1, "Btn_abbrechen"), Qt::LeftButton);
    }
    std::fclose(sink);
    QFile read(path);
    if (!read.open(QIODevice::ReadOnly))
        return {};
    std::vector<double> times;
    for (const QByteArray &line : read.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields[1] == "PortOut")
            times.push_back(fields[0].toDouble());
    }
    // The steps after the key, without the start's and the click's writes.
    times.erase(times.begin(), times.begin() + std::min<qsizetype>(before, qsizetype(times.size())));
    if (times.size() > std::size_t(steps))
        times.resize(std::size_t(steps));
    return figures(times, cpu);
}

// The Python loop with python3-parallel, in a process of its own.
Figures peerRun(const QString &device, int intervalMs, int steps)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(PARALLEL_PEER), device, QString::number(intervalMs),
                  QString::number(steps)});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "python3 parallel_peer.py failed: %s\n",
                     python.readAllStandardError().constData());
        return {};
    }
    std::vector<double> times;
    double cpu = 0;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (line.startsWith("cpu "))
            cpu = line.mid(4).toDouble();
        else if (!line.isEmpty())
            times.push_back(line.toDouble());
    }
    return figures(times, cpu);
}

void printRow(const char *who, int interval, const Figures &f)
{
    std::printf("%-28s %6d ms %6zu %9.3f %9.3f %9.3f %10.1f\n", who, interval, f.steps, f.mean,
                f.median, f.p99, f.cpuPerStep);
}

} // namespace

int main(int argc, char **argv)
{
    // The windows keep no frame in the user's configuration, and find none there.
    const OwnConfigFolder config(OwnConfigFolder::Use::Empty);
    std::string device = "/dev/parport0";
    int steps = 400;
    int writes = 20000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--device=", 0) == 0)
            device = argument.substr(9);
        else if (argument.rfind("--steps=", 0) == 0)
            steps = std::stoi(argument.substr(8));
        else if (argument.rfind("--writes=", 0) == 0)
            writes = std::stoi(argument.substr(9));
    }
    if (steps < 10 || writes < 1) {
        std::fprintf(stderr, "--steps must be at least 10, --writes at least 1\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit::Application application(argc, argv);
    toolkit::PictureStyle::install();

    std::printf("The tool on the kernel's driver (%s), %d steps per run\n", device.c_str(), steps);
    std::printf("(periods in ms between port writes; CPU per step in microseconds)\n\n");
    double cost = 0;
    Figures tool5, tool5Hidden, tool40;
    {
        auto port = openDevice(device);
        if (!port)
            return 1;
        cost = writeReadCost(*port, writes);
        std::printf("one PPWDATA plus PPRDATA: %.0f ns (mean of %d)\n\n", cost, writes);
        tool5 = toolRun(*port, true, false, steps);
        tool5Hidden = toolRun(*port, true, true, steps);
        tool40 = toolRun(*port, false, false, steps);
    }
    const Figures peer5 = peerRun(QString::fromStdString(device), 5, steps);
    const Figures peer40 = peerRun(QString::fromStdString(device), 40, steps);

    std::printf("%-28s %9s %6s %9s %9s %9s %10s\n", "", "interval", "steps", "mean", "median", "p99",
                "CPU/step");
    printRow("velkan \"Endlos Rauf/Runter\"", 5, tool5);
    printRow("velkan, window hidden", 5, tool5Hidden);
    printRow("python3-parallel loop", 5, peer5);
    printRow("velkan \"Endlos Rauf/Runter\"", 40, tool40);
    printRow("python3-parallel loop", 40, peer40);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nratios velkan / python3-parallel:\n");
    for (const auto &[interval, tool, peer] :
         {std::tuple{5, tool5, peer5}, std::tuple{40, tool40, peer40}})
        std::printf("  %2d ms: mean %.3f, median %.3f, p99 %.3f, CPU per step %.2f\n", interval,
                    ratio(tool.mean, peer.mean), ratio(tool.median, peer.median),
                    ratio(tool.p99, peer.p99), ratio(tool.cpuPerStep, peer.cpuPerStep));
    std::printf("  a step's two port calls against its CPU at 5 ms: %.3f %%\n",
                ratio(2 * cost / 1000.0, tool5.cpuPerStep) * 100.0);
    const bool complete = tool5.steps && tool5Hidden.steps && tool40.steps && peer5.steps && peer40.steps;
    return complete ? 0 : 1;
}
