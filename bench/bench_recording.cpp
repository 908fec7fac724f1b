// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The input window's recording: sampling at 5 ms with the window shown and
// hidden (each in a child process, both at once), the sample period's mean and
// 99th percentile and the CPU time per sample; the memory of 100 000 samples;
// the time to save a million samples as .xlsx and as .csv; the journal: CPU
// per sample with and without it, rounds side by side in one run, memory
// after 17 million samples on a simulated clock, the time to reopen such a
// journal and to take it over; the memory of the table of a day at 5 ms
// (17 280 000 rows, made as they are read) and the time of a jump in it, and
// the time to save that day as .csv from its source; the timing diagram's CPU
// per frame while it follows, and its drawing of 17 million rows.
//   bench_recording [--samples=N] [--journal-rows=N]
//     (default 2000 samples per case, 10 s at 5 ms; 17 000 000 journal rows)
//   bench_recording --against=PROGRAM [--samples=N]
//     only the shown window, this build's beside another build's
//     bench_recording, both at once in three rounds, CPU per sample side by side
//   bench_recording --diagram [--samples=N]   the timing diagram's figures only
//   bench_recording --case=journal [--journal-rows=N]  the journal's figures alone
//   bench_recording --case=frames             a frame of the diagram's window against the tab's
#include "child_runs.h"
#include "diagram_figures.h"
#include "forms/shell.h"
#include "own_config_folder.h"
#include "port/port.h"
#include "port/status_lines.h"
#include "process_figures.h"
#include "tool_windows.h"
#include "recording/files/csv_writer.h"
#include "recording/journal/journal.h"
#include "recording/journal/journal_reader.h"
#include "recording/journal/journal_writer.h"
#include "recording/recorder.h"
#include "forms/table/sample_model.h"
#include "recording/files/xlsx_writer.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/widgets/windowed_table.h"
#include "widgets.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QProcess>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A simulated port that notes the time of every status read.
class StatusTimesPort final : public port::Backend {
public:
    void out(int, std::int32_t value) override { m_register = std::uint8_t(value & 0xFF); }
    void resetFromSignal() noexcept override { m_register = 0; }
    [[nodiscard]] std::uint8_t in(int port) override
    {
        if (port != port::kStatusRegister)
            return m_register;
        times.push_back(Clock::now());
        return std::uint8_t(times.size() % 2 ? 127 : 135);
    }
    std::vector<Clock::time_point> times;

private:
    std::uint8_t m_register = 0;
};

// Child: records `samples` at 5 ms with the input window shown or hidden and
// prints "MEAN_MS P99_MS CPU_US_PER_SAMPLE".
int sampleCase(int argc, char **argv, bool shown, int samples)
{
    StatusTimesPort port;
    const port::ScopedBackend installed(port);
    ToolWindows windows(argc, argv);
    TForm1 &form1 = windows.form1();
    TForm2 &form2 = windows.form2();
    child<QAction>(form1, "Eingabe1")->trigger(); // "Einlesen"
    auto *interval = child<QComboBox>(form2, "ComboBox_Intervall");
    interval->setCurrentIndex(interval->findData(5));
    QTest::qWait(200);
    child<QPushButton>(form2, "Btn_Aufzeichnen")->click();
    if (!shown)
        child<QAction>(form2, "Ausgabe1")->trigger(); // back to "Ausgeben"; the recording goes on
    QTest::qWait(100);
    const std::size_t first = port.times.size();
    const double cpuBefore = cpuSeconds();
    while (port.times.size() < first + std::size_t(samples) + 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cpu = cpuSeconds() - cpuBefore;

    std::vector<double> periods;
    for (std::size_t i = first + 1; i <= first + std::size_t(samples); ++i)
        periods.push_back(std::chrono::duration<double, std::milli>(port.times[i] - port.times[i - 1]).count());
    const double mean = std::accumulate(periods.begin(), periods.end(), 0.0) / double(periods.size());
    std::sort(periods.begin(), periods.end());
    const double p99 = periods[std::min(periods.size() - 1, std::size_t(double(periods.size()) * 0.99))];
    std::printf("%.3f %.3f %.1f\n", mean, p99, cpu / samples * 1e6);
    return 0;
}

constexpr std::size_t kDayAt5Ms = 17'280'000;

// A day at 5 ms whose rows are made as they are read: a recording that costs
// no memory of its own, so what a reader of it holds shows alone.
class DaySource final : public recording::SampleSource {
public:
    [[nodiscard]] std::size_t size() const override { return kDayAt5Ms; }
    bool read(std::size_t first, std::span<recording::Sample> out) const override
    {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t row = first + i;
            out[i] = {std::int64_t(row * 5) * 1000, std::int32_t((36'000'000 + row * 5) % 86'400'000),
                      std::uint8_t(row % 2 ? 127 : 135), -1, 12,
                      recording::kCarriesControl | recording::kCarriesAck, std::uint32_t(row / 2)};
        }
        return true;
    }
    [[nodiscard]] recording::Columns columns() const override { return {false, true, true}; }
};

// Child: the day's table in a view as the input window sets it up; prints
// "MODEL_KB VIEW_KB JUMPS_KB MS_PER_JUMP": the resident set the model and the
// view add, what 1000 jumps all over the day add, and the time of a jump
// with its painting.
int tableCase(int argc, char **argv)
{
    toolkit::Application application(argc, argv);
    toolkit::PictureStyle::install();
    const DaySource day;
    const long long empty = statusKb("VmRSS");
    forms::SampleModel model(day);
    const long long withModel = statusKb("VmRSS");
    toolkit::WindowedTable view;
    setUpRecordingTable(view, model);
    view.resize(900, 500);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.scrollToBottom();
    view.repaint();
    const long long withView = statusKb("VmRSS");
    auto *bar = view.findChild<QScrollBar *>(QStringLiteral("Bildlauf_Zeilen"));
    if (!qEnvironmentVariableIsEmpty("VELKAN_BENCH_PICTURE"))
        view.grab().save(qEnvironmentVariable("VELKAN_BENCH_PICTURE"));
    QElapsedTimer timer;
    timer.start();
    constexpr int kJumps = 1000;
    for (int jump = 0; jump < kJumps; ++jump) {
        bar->setValue(int(std::uint64_t(bar->maximum()) * std::uint64_t((jump * 7919) % kJumps) / kJumps));
        view.viewport()->repaint();
    }
    const double msPerJump = double(timer.nsecsElapsed()) / 1e6 / kJumps;
    std::printf("%lld %lld %lld %.3f\n", withModel - empty, withView - withModel, statusKb("VmRSS") - withView,
                msPerJump);
    return 0;
}

// Child: a day at 5 ms recorded into a journal on a simulated clock, shown in
// the table as the input window sets it up and saved as .csv from the
// recorder; prints "RECORDED_KB TABLE_KB JUMPS_KB CSV_S CSV_CPU_S", the
// resident set each adds over the empty recorder.
void recordSimulated(recording::Recorder &recorder, std::size_t count, bool writes = false,
                     recording::WriteLog *aside = nullptr);

int journalTableCase(int argc, char **argv)
{
    toolkit::Application application(argc, argv);
    toolkit::PictureStyle::install();
    QTemporaryDir dir;
    recording::Recorder recorder;
    recorder.useJournal(dir.filePath(QStringLiteral("tag")), QStringLiteral("simuliert"));
    const long long empty = statusKb("VmRSS");
    recordSimulated(recorder, kDayAt5Ms);
    recorder.stop();
    if (!recorder.makeDurable())
        return 1;
    const long long recorded = statusKb("VmRSS");
    forms::SampleModel model(recorder);
    toolkit::WindowedTable view;
    setUpRecordingTable(view, model);
    view.resize(900, 500);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.scrollToBottom();
    view.repaint();
    const long long shown = statusKb("VmRSS");
    for (int jump = 0; jump < 1000; ++jump) {
        view.scrollToRow(int(std::uint64_t(kDayAt5Ms - 30) * std::uint64_t((jump * 7919) % 1000) / 1000));
        view.viewport()->repaint();
    }
    const long long jumped = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuSeconds();
    recording::saveCsv(dir.filePath(QStringLiteral("tag.csv")), recorder);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%lld %lld %lld %.2f %.2f %lld\n", recorded - empty, shown - recorded, jumped - shown, seconds,
                cpuSeconds() - cpuBefore, statusKb("VmRSS") - empty);
    recorder.clear();
    return 0;
}

std::vector<recording::Sample> manySamples(std::size_t count)
{
    std::vector<recording::Sample> samples;
    samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        samples.push_back({std::int64_t(i * 5) * 1000, std::int32_t((36'000'000 + i * 5) % 86'400'000),
                           std::uint8_t(i % 2 ? 127 : 135), -1, 12,
                           recording::kCarriesControl | recording::kCarriesAck, std::uint32_t(i / 2)});
    return samples;
}

// Records `count` readings on a simulated 5 ms clock, as the panel offers
// them. The simulated clock runs far ahead of the disk: every 200 000 rows
// (1 000 s of recording) it waits for the journal, as the real time between
// them would. With `writes`, the output window puts a byte out every 20 ms
// (a run at its fastest steps), each journaled with the readings; with
// `aside` too, they are kept in that log alone, as before the journal held
// them.
void recordSimulated(recording::Recorder &recorder, std::size_t count, bool writes, recording::WriteLog *aside)
{
    const auto t0 = Clock::now();
    recorder.setInterval(std::chrono::milliseconds(5));
    recorder.start(t0);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 200'000 == 0)
            (void)recorder.makeDurable();
        if (writes && i % 4 == 0 && aside)
            aside->add(std::int64_t(i) * 5'000, std::uint8_t(i / 4));
        else if (writes && i % 4 == 0)
            recorder.addWrite(std::int64_t(i) * 5'000, std::uint8_t(i / 4));
        recorder.add(std::uint8_t(i % 2 ? 127 : 135), t0 + std::chrono::milliseconds(5 * i),
                     std::int32_t((36'000'000 + i * 5) % 86'400'000), {-1, std::uint8_t(12), std::uint32_t(i / 2)});
    }
}

// CPU per sample of the recorder with its journal (the writer thread's
// included), without, with the output writes journaled and with them kept
// in memory alone (as before the journal held them), in rounds that rotate
// the cases' order: a case that follows the one in memory pays for the heap
// that one left (up to 1.4x), so each case takes each place twice; memory
// after `rows` samples with the journal; the time to reopen and to take over
// that journal.
void journalFigures(std::size_t rows)
{
    QTemporaryDir dir;
    constexpr std::size_t kRoundSamples = 1'000'000;
    constexpr int kKinds = 4;
    std::printf("Recorder, %zu samples a round, CPU per sample (both threads), the cases' order rotating:\n",
                kRoundSamples);
    std::printf("%-6s %13s %13s %13s %13s %7s %7s %7s\n", "round", "journal", "in memory", "+writes", "+writes kept",
                "ratio", "writes", "kept");
    std::vector<double> ratios, writeRatios, keptRatios;
    enum Kind { kJournal, kMemory, kWrites, kKept };
    for (int round = 0; round < 2 * kKinds; ++round) {
        std::array<double, kKinds> cpu{};
        for (int place = 0; place < kKinds; ++place) {
            const auto kind = Kind((place + round) % kKinds);
            const double before = cpuSeconds();
            {
                recording::Recorder recorder;
                recording::WriteLog kept;
                if (kind != kMemory)
                    recorder.useJournal(dir.filePath(QStringLiteral("runden")), QStringLiteral("simuliert"));
                recordSimulated(recorder, kRoundSamples, kind == kWrites || kind == kKept, kind == kKept ? &kept : nullptr);
                if (kind != kMemory && !recorder.makeDurable())
                    std::printf("the journal failed: %s\n", qPrintable(recorder.takeJournalProblem().value_or(QString())));
                recorder.clear();
            }
            cpu[kind] = (cpuSeconds() - before) / double(kRoundSamples) * 1e6;
        }
        ratios.push_back(cpu[kJournal] / cpu[kMemory]);
        writeRatios.push_back(cpu[kWrites] / cpu[kJournal]);
        keptRatios.push_back(cpu[kWrites] / cpu[kKept]);
        std::printf("%-6d %10.3f µs %10.3f µs %10.3f µs %10.3f µs %7.2f %7.2f %7.2f\n", round + 1, cpu[kJournal],
                    cpu[kMemory], cpu[kWrites], cpu[kKept], ratios.back(), writeRatios.back(), keptRatios.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    };
    std::printf("median ratio with/without journal: %.2f; writes journaled (one per 4 samples) against none: %.2f, "
                "against the same kept in memory alone: %.2f\n",
                median(ratios), median(writeRatios), median(keptRatios));

    QString path;
    {
        const long long before = statusKb("VmRSS");
        recording::Recorder recorder;
        recorder.useJournal(dir.filePath(QStringLiteral("tag")), QStringLiteral("simuliert"));
        QElapsedTimer timer;
        timer.start();
        recordSimulated(recorder, rows);
        const bool durable = recorder.makeDurable();
        const long long after = statusKb("VmRSS");
        path = recorder.journalPath();
        std::printf("%zu samples with the journal: %.1f s, VmRSS %+.1f MiB over the empty recorder, journal "
                    "%.0f MiB%s\n",
                    rows, double(timer.nsecsElapsed()) / 1e9, double(after - before) / 1024.0,
                    double(QFileInfo(path).size()) / 1048576.0, durable ? "" : " (the journal failed)");
    } // left unsaved: the journal stays, as after a crash
    {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds();
        if (path.isEmpty())
            return;
        const recording::JournalReader reader(path);
        const double reopen = double(timer.nsecsElapsed()) / 1e9;
        std::printf("Reopening the journal of %zu rows: %.2f s (CPU %.2f s)\n", reader.size(), reopen,
                    cpuSeconds() - cpuBefore);
        // The start before the box: the journal summed up from its header and
        // size, against reading its rows (which the start once did three times).
        timer.restart();
        const recording::JournalSummary summary = recording::summarizeJournal(path);
        const double summed = double(timer.nsecsElapsed()) / 1e9;
        std::printf("The start's look at it before the box: %.6f s for %zu rows (reading the rows: %.2f s, "
                    "%.0fx)\n",
                    summed, summary.rows, reopen, summed > 0 ? reopen / summed : 0.0);
    }
    {
        // The journal's bytes per output write: a write is one line of its own.
        constexpr std::size_t kWrites = 100'000;
        const auto writer = recording::JournalWriter::create(dir.filePath(QStringLiteral("ausgaben")),
                                                             QDateTime::currentDateTime(), QStringLiteral("simuliert"));
        const qint64 empty = QFileInfo(writer->path()).size();
        for (std::size_t i = 0; i < kWrites; ++i)
            writer->appendWrite(std::int64_t(i) * 1000, std::uint8_t(i));
        (void)writer->waitDurable();
        std::printf("The journal's bytes per output write: %.1f\n",
                    double(QFileInfo(writer->path()).size() - empty) / double(kWrites));
        writer->remove();
    }
    {
        // Where the time of a written line goes: the journal alone, a row's
        // line against an output write's, in alternating rounds.
        constexpr std::size_t kLines = 1'000'000;
        const auto lineCpu = [&dir](bool writes) {
            const auto writer = recording::JournalWriter::create(dir.filePath(QStringLiteral("zeilen")),
                                                                 QDateTime::currentDateTime(), QStringLiteral("simuliert"));
            const double before = cpuSeconds();
            for (std::size_t i = 0; i < kLines; ++i) {
                if (writes)
                    writer->appendWrite(std::int64_t(i) * 1000, std::uint8_t(i));
                else
                    writer->append({std::int64_t(i) * 1000, std::int32_t(i % 86'400'000), std::uint8_t(i), -1, 12,
                                    recording::kCarriesControl | recording::kCarriesAck, std::uint32_t(i / 2)});
                if (i % 200'000 == 0)
                    (void)writer->waitDurable();
            }
            (void)writer->waitDurable();
            const double cpu = (cpuSeconds() - before) / double(kLines) * 1e6;
            writer->remove();
            return cpu;
        };
        std::vector<double> rowLines, writeLines;
        for (int round = 0; round < 3; ++round) {
            rowLines.push_back(lineCpu(false));
            writeLines.push_back(lineCpu(true));
        }
        std::sort(rowLines.begin(), rowLines.end());
        std::sort(writeLines.begin(), writeLines.end());
        std::printf("CPU per journal line (both threads, median of 3): a row's %.3f µs, an output write's %.3f µs\n",
                    rowLines[1], writeLines[1]);
    }
    {
        QElapsedTimer timer;
        timer.start();
        recording::Recorder recorder;
        recorder.recover(path);
        std::printf("Taking it over (Recorder::recover): %.2f s, %zu rows\n", double(timer.nsecsElapsed()) / 1e9,
                    recorder.size());
        recorder.clear();
    }
}

// This build's shown window beside another build's, both at once on the same
// loaded machine, so that their ratio holds where single figures do not.
int compareShown(const QString &self, const QString &other, int samples)
{
    std::printf("Sampling at 5 ms with the input window shown, %d samples, this build and\n%s at once:\n",
                samples, qPrintable(other));
    std::printf("%-6s %18s %18s %7s\n", "round", "this: CPU/sample", "other: CPU/sample", "ratio");
    const QStringList arguments{QStringLiteral("--case=shown"), QStringLiteral("--samples=%1").arg(samples)};
    std::vector<double> ratios;
    for (int round = 1; round <= 3; ++round) {
        std::array<QProcess, 2> runs;
        runs[0].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runs[1].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runs[0].start(self, arguments);
        runs[1].start(other, arguments);
        std::array<double, 2> cpu{};
        bool ok = true;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i].waitForFinished(-1);
            const QStringList figures =
                QString::fromLocal8Bit(runs[i].readAllStandardOutput()).simplified().split(u' ');
            ok = ok && runs[i].exitStatus() == QProcess::NormalExit && runs[i].exitCode() == 0 &&
                 figures.size() == 3;
            cpu[i] = ok ? figures[2].toDouble() : 0.0;
        }
        if (!ok || cpu[1] <= 0.0) {
            std::printf("%-6d failed\n", round);
            continue;
        }
        ratios.push_back(cpu[0] / cpu[1]);
        std::printf("%-6d %15.1f µs %15.1f µs %7.3f\n", round, cpu[0], cpu[1], ratios.back());
    }
    if (ratios.empty())
        return 1;
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio this/other: %.3f\n", ratios[ratios.size() / 2]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The windows keep no frame in the user's configuration, and find none there.
    const OwnConfigFolder config(OwnConfigFolder::Use::Empty);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int samples = 2000;
    std::size_t journalRows = 17'000'000;
    QString childCase;
    QString against;
    bool diagramOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("--samples=")))
            samples = argument.mid(10).toInt();
        else if (argument.startsWith(QStringLiteral("--case=")))
            childCase = argument.mid(7);
        else if (argument.startsWith(QStringLiteral("--journal-rows=")))
            journalRows = argument.mid(15).toULongLong();
        else if (argument.startsWith(QStringLiteral("--against=")))
            against = argument.mid(10);
        else if (argument == u"--diagram")
            diagramOnly = true;
    }
    if (childCase == u"diagram" || childCase == u"table")
        return diagram_figures::followCase(argc, argv, childCase == u"diagram", samples);
    if (childCase == u"drawing") {
        toolkit::Application application(argc, argv);
        diagram_figures::print(QString::fromLocal8Bit(argv[0]), samples);
        return 0;
    }
    if (childCase == u"frames") {
        toolkit::Application application(argc, argv);
        toolkit::PictureStyle::install();
        diagram_figures::printFrames();
        return 0;
    }
    if (childCase == u"day-table")
        return tableCase(argc, argv);
    if (childCase == u"journal-table")
        return journalTableCase(argc, argv);
    if (childCase == u"journal") {
        journalFigures(journalRows);
        return 0;
    }
    if (!childCase.isEmpty())
        return sampleCase(argc, argv, childCase == u"shown", samples);

    // The children end with an unsaved recording, which they save on the way
    // out; their journals go with the folder.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", data.filePath(QStringLiteral("state")).toLocal8Bit());
    const QString self = QString::fromLocal8Bit(argv[0]);
    if (!against.isEmpty())
        return compareShown(self, against, samples);
    // The diagram's figures in a child of their own, which has the widgets.
    const auto diagramFigures = [&] {
        QProcess figures;
        figures.setProcessChannelMode(QProcess::ForwardedChannels);
        figures.start(self, {QStringLiteral("--case=drawing"), QStringLiteral("--samples=%1").arg(samples)});
        figures.waitForFinished(-1);
        return figures.exitStatus() == QProcess::NormalExit ? figures.exitCode() : 1;
    };
    if (diagramOnly)
        return diagramFigures();
    std::printf("Sampling at 5 ms, %d samples per case, both cases at once:\n", samples);
    const QStringList cases{QStringLiteral("shown"), QStringLiteral("hidden")};
    const auto results = runChildren(self,
                                     {{QStringLiteral("--case=shown"), QStringLiteral("--samples=%1").arg(samples)},
                                      {QStringLiteral("--case=hidden"), QStringLiteral("--samples=%1").arg(samples)}},
                                     3);
    std::printf("%-8s %10s %10s %16s\n", "window", "mean ms", "p99 ms", "CPU per sample");
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i]) {
            std::printf("%-8s failed\n", qPrintable(cases[qsizetype(i)]));
            continue;
        }
        const QStringList &f = *results[i];
        std::printf("%-8s %10s %10s %13s µs\n", qPrintable(cases[qsizetype(i)]), qPrintable(f[0]),
                    qPrintable(f[1]), qPrintable(f[2]));
    }

    // Memory: a recorder's samples, counted by the resident set it adds.
    {
        recording::Recorder recorder;
        const auto t0 = Clock::now();
        recorder.start(t0);
        const long long before = statusKb("VmRSS");
        for (int i = 0; i < 1'000'000; ++i)
            recorder.add(std::uint8_t(i), t0 + std::chrono::milliseconds(5 * i), i);
        const long long after = statusKb("VmRSS");
        std::printf("Memory per 100 000 samples: %.2f MiB (VmRSS growth over 1 000 000 samples / 10; "
                    "%zu bytes a sample)\n",
                    double(after - before) / 1024.0 / 10.0, sizeof(recording::Sample));
    }

    journalFigures(journalRows);

    // Saving a million samples.
    const std::vector<recording::Sample> million = manySamples(1'000'000);
    QTemporaryDir dir;
    for (const char *suffix : {"xlsx", "csv"}) {
        const QString path = dir.filePath(QStringLiteral("million.") + QLatin1String(suffix));
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds();
        if (QLatin1String(suffix) == u"xlsx")
            recording::saveXlsx(path, recording::SampleSpan(million));
        else
            recording::saveCsv(path, recording::SampleSpan(million));
        std::printf("Saving 1 000 000 samples as .%-4s %6.2f s (CPU %.2f s), %.1f MiB\n", suffix,
                    double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore,
                    double(QFileInfo(path).size()) / 1048576.0);
    }

    // A day at 5 ms: its table, and its save as .csv read from the source.
    std::printf("A day at 5 ms, %zu rows:\n", kDayAt5Ms);
    if (const auto table = runChild(self, {QStringLiteral("--case=day-table")}, 4); !table)
        std::printf("  table: failed\n");
    else
        std::printf("  table: model %.1f MiB, view %.1f MiB, after 1000 jumps all over it +%.1f MiB; "
                    "%s ms a jump with its painting\n",
                    (*table)[0].toDouble() / 1024.0, (*table)[1].toDouble() / 1024.0,
                    (*table)[2].toDouble() / 1024.0, qPrintable((*table)[3]));
    if (const auto real = runChild(self, {QStringLiteral("--case=journal-table")}, 6); !real)
        std::printf("  recorded into a journal: failed\n");
    else
        std::printf("  recorded into a journal (simulated clock): +%.1f MiB over the empty recorder; its table "
                    "+%.1f MiB, 1000 jumps +%.1f MiB; saved as .csv from the journal %s s (CPU %s s); "
                    "in all +%.1f MiB\n",
                    (*real)[0].toDouble() / 1024.0, (*real)[1].toDouble() / 1024.0, (*real)[2].toDouble() / 1024.0,
                    qPrintable((*real)[3]), qPrintable((*real)[4]), (*real)[5].toDouble() / 1024.0);
    {
        const DaySource day;
        const QString path = dir.filePath(QStringLiteral("day.csv"));
        const long long before = statusKb("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuSeconds();
        recording::saveCsv(path, day);
        std::printf("  saved as .csv: %.2f s (CPU %.2f s), %.1f MiB, resident set +%.1f MiB\n",
                    double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore,
                    double(QFileInfo(path).size()) / 1048576.0, double(statusKb("VmRSS") - before) / 1024.0);
    }
    return diagramFigures();
}
