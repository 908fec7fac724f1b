// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Soak of the fastest run: "Endlos Rauf/Runter" in the 5 ms mode (the run
// chosen with a click, then "A" on the speed bar) for ten minutes on the
// simulated port, once with the output window shown and once hidden behind the
// input window (the menu command "Einlesen"), each in a process of its own,
// both at once. Prints the steps done against the steps due, the memory
// (VmRSS after the first minute and at the end, VmHWM), its growth after the
// first minute, and the CPU time.
//
//   bench_soak [--minutes=N] [--modes=shown,hidden]
#include "child_runs.h"
#include "counting_port.h"
#include "forms/shell.h"
#include "own_config_folder.h"
#include "toolkit/widgets/radio_group.h"
#include "toolkit/widgets/scroll_bar.h"
#include "widgets.h"
#include "port/port.h"
#include "port/simulated_port.h"
#include "process_figures.h"
#include "tool_windows.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kStepMs = 5;
constexpr int kBaselineMs = 60'000;

// One soak in this process; prints one line of figures.
int soak(int argc, char **argv, const QString &mode, double minutes)
{
    port::SimulatedPort simulated;
    CountingPort port(simulated);
    const port::ScopedBackend installed(port);
    ToolWindows windows(argc, argv);
    TForm1 &form1 = windows.form1();
    if (!windows.exposed())
        return 1;

    chooseItem(child<toolkit::RadioGroup>(form1, "RadioGroup1"), 3); // "Endlos Rauf/Runter"
    QTest::keyClick(child<toolkit::ScrollBar>(form1, "ScrollBar1"), 'A');
    if (mode == u"hidden")
        child<QAction>(form1, "Eingabe1")->trigger(); // "Einlesen": the input window takes the output window's place

    const auto writesAtStart = static_cast<long long>(port.writes());
    const double cpuAtStart = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const int totalMs = static_cast<int>(minutes * 60'000);
    const int baselineMs = std::min(kBaselineMs, totalMs / 2);

    long long rssAtBaseline = -1;
    QTimer::singleShot(baselineMs, Qt::PreciseTimer, &windows.application(), [&] { rssAtBaseline = statusKb("VmRSS"); });
    QTimer::singleShot(totalMs, Qt::PreciseTimer, &windows.application(), &QCoreApplication::quit);
    QCoreApplication::exec();

    const double elapsedMs = double(clock.nsecsElapsed()) / 1e6;
    const long long steps = static_cast<long long>(port.writes()) - writesAtStart;
    const long long rssAtEnd = statusKb("VmRSS");
    std::printf("%s %lld %.0f %lld %lld %lld %.2f %d\n", qPrintable(mode), steps, elapsedMs / kStepMs,
                rssAtBaseline, rssAtEnd, statusKb("VmHWM"), cpuSeconds() - cpuAtStart, baselineMs / 1000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The windows keep no frame in the user's configuration, and find none there.
    const OwnConfigFolder config(OwnConfigFolder::Use::Empty);
    double minutes = 10;
    QStringList modes{QStringLiteral("shown"), QStringLiteral("hidden")};
    QString child;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(u"--minutes="))
            minutes = argument.mid(10).toDouble();
        else if (argument.startsWith(u"--modes="))
            modes = argument.mid(8).split(u',');
        else if (argument.startsWith(u"--child="))
            child = argument.mid(8);
    }
    if (minutes < 0.1) {
        std::fprintf(stderr, "--minutes must be at least 0.1\n");
        return 2;
    }
    if (!child.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return soak(argc, argv, child, minutes);
    }

    std::printf("Soak: \"Endlos Rauf/Runter\" in the 5 ms mode on the simulated port for %g minutes,\n"
                "the output window shown and hidden, each in its own process, both at once\n"
                "(steps: port writes; due: the run's time / 5 ms; memory in kB; growth: VmRSS at the end\n"
                " against VmRSS after the first minute; CPU: user + system seconds of the process)\n\n",
                minutes);
    std::printf("%-7s %9s %9s %7s %10s %10s %8s %8s %8s %7s\n", "window", "steps", "due", "done", "RSS 1min",
                "RSS end", "growth", "HWM", "CPU s", "CPU %");
    QList<QStringList> children;
    for (const QString &mode : modes)
        children.append({QStringLiteral("--child=") + mode, QStringLiteral("--minutes=%1").arg(minutes)});
    const auto results = runChildren(QString::fromLocal8Bit(argv[0]), children, 8);
    int failures = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) {
            std::printf("%-7s failed\n", qPrintable(modes[int(i)]));
            ++failures;
            continue;
        }
        const QStringList &f = *results[i];
        const double steps = f[1].toDouble();
        const double due = f[2].toDouble();
        const long long baseline = f[3].toLongLong();
        const long long end = f[4].toLongLong();
        const double cpu = f[6].toDouble();
        std::printf("%-7s %9s %9s %6.2f%% %10lld %10lld %+8lld %8s %8.1f %6.2f%%\n", qPrintable(f[0]),
                    qPrintable(f[1]), qPrintable(f[2]), steps / due * 100.0, baseline, end, end - baseline,
                    qPrintable(f[5]), cpu, cpu / (minutes * 60.0) * 100.0);
        if (f[7].toInt() * 1000 != kBaselineMs)
            std::printf("        (the first sample at %s s: the run is shorter than two minutes)\n",
                        qPrintable(f[7]));
    }
    return failures == 0 ? 0 : 1;
}
