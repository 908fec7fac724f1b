// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// How fast the output window's program starts and how much memory it takes,
// beside a bare Qt window of the same size. Each kind of start is made N times,
// by startup_probe and by bare_probe, the two kinds taking turns, and timed
// from just before the process is started to its "shown" line; the peak memory
// is the one the probe reports at that moment. Children use the offscreen
// platform unless --xcb is given and DISPLAY is set.
//
//   bench_startup [--runs=N] [--xcb]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kStartTarget = 1.5;
constexpr double kMemoryTarget = 1.3;

struct Start {
    double milliseconds = 0;
    double peakMiB = 0;
};

struct Kind {
    const char *program; // the probe that makes this kind of start
    const char *label;
    std::vector<Start> starts;
};

// What a failed probe said on its standard error; the platform's notes of a
// good start are not shown.
void reportFailure(QProcess &probe)
{
    std::printf("%s: the probe failed\n", qPrintable(probe.program()));
    std::fputs(probe.readAllStandardError().constData(), stdout);
}

// One start of the probe; nothing when it failed.
[[nodiscard]] std::optional<Start> startOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    probe.start(program, {});
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(30000)) {
            probe.kill();
            probe.waitForFinished();
            reportFailure(probe);
            return std::nullopt;
        }
    }
    const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
    const QList<QByteArray> line = probe.readLine().simplified().split(' ');
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0 ||
        line.size() != 2 || line[0] != "shown") {
        reportFailure(probe);
        return std::nullopt;
    }
    return Start{milliseconds, line[1].toDouble() / 1024.0};
}

// The value at fraction q of the sorted values (nearest rank).
[[nodiscard]] double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

template <typename Field>
[[nodiscard]] std::vector<double> column(const std::vector<Start> &starts, Field field)
{
    std::vector<double> values;
    for (const Start &start : starts)
        values.push_back(start.*field);
    return values;
}

[[nodiscard]] QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(u' ', 0, 2);
}

void printRatio(const char *what, double ratio, double target)
{
    std::printf("  %-10s %5.2f   (target at most %.2f: %s)\n", what, ratio, target,
                ratio <= target ? "within" : "over");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int runs = 20;
    bool xcb = false;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument.startsWith(u"--runs="))
            runs = argument.mid(7).toInt();
        else if (argument == u"--xcb")
            xcb = true;
        else {
            std::fprintf(stderr, "usage: bench_startup [--runs=N] [--xcb]\n");
            return 2;
        }
    }
    if (runs < 1) {
        std::fprintf(stderr, "--runs must be at least 1\n");
        return 2;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (xcb && environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        std::fprintf(stderr, "--xcb without DISPLAY: using the offscreen platform\n");
        xcb = false;
    }
    const char *platform = xcb ? "xcb" : "offscreen";
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
    // The probes' windows keep no frame in the user's configuration, and find none there.
    const QTemporaryDir config;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());

    std::array<Kind, 2> kinds{Kind{STARTUP_PROBE, "velkan (TForm1+TForm2)", {}},
                              Kind{BARE_PROBE, "bare QWidget 320x352", {}}};
    std::printf("Start-up (process start to the window shown) and peak memory (VmHWM)\n");
    std::printf("%d starts of each, taking turns, after one warm-up start of each; %s platform\n", runs,
                platform);
    std::printf("machine: %d CPUs, load average %s at the start\n\n", QThread::idealThreadCount(),
                qPrintable(loadAverage()));

    for (Kind &kind : kinds) {
        if (!startOnce(QString::fromLocal8Bit(kind.program), environment))
            return 1;
    }
    for (int run = 0; run < runs; ++run) {
        // Every other round the other kind goes first, so neither always
        // follows the other.
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            Kind &kind = kinds[run % 2 == 0 ? i : kinds.size() - 1 - i];
            const std::optional<Start> start = startOnce(QString::fromLocal8Bit(kind.program), environment);
            if (!start)
                return 1;
            kind.starts.push_back(*start);
        }
    }

    std::printf("%-24s %16s %12s %20s\n", "window", "start-up median", "p90", "peak memory median");
    std::array<double, 2> startMedian{};
    std::array<double, 2> memoryMedian{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::vector<double> times = column(kinds[i].starts, &Start::milliseconds);
        startMedian[i] = quantile(times, 0.5);
        memoryMedian[i] = quantile(column(kinds[i].starts, &Start::peakMiB), 0.5);
        std::printf("%-24s %13.1f ms %9.1f ms %16.1f MiB\n", kinds[i].label, startMedian[i],
                    quantile(times, 0.9), memoryMedian[i]);
    }
    std::printf("\nvelkan / bare (medians):\n");
    printRatio("start-up", startMedian[0] / startMedian[1], kStartTarget);
    printRatio("memory", memoryMedian[0] / memoryMedian[1], kMemoryTarget);
    return 0;
}
