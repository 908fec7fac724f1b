// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A save while the recording goes on: the readings' largest gap at 5 ms and
// at 100 ms during a save on its own thread (3 000 000 rows to .csv,
// 1 000 000 to .xlsx), against a plain run without a save and against the
// save on the window's thread as it was (which holds the readings up for
// its whole length); and the save's own time on its thread against the time
// on the window's thread. All in one run. The readings come from a timer of
// the event loop, as the input window's do, into a session whose rows are in
// a journal, as the window's are.
//   bench_save_thread [--csv-rows=N] [--xlsx-rows=N]
#include "recording/files/atomic_file.h"
#include "recording/files/save_by_suffix.h"
#include "recording/session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using Clock = recording::Session::Clock;

// Fills the session with `rows` readings on a simulated 5 ms clock, the
// journal waited for now and then as the real time between rows would.
void fill(recording::Session &session, std::size_t rows)
{
    const auto t0 = Clock::now() - std::chrono::milliseconds(5 * rows);
    session.start(t0, 0);
    for (std::size_t i = 0; i < rows; ++i) {
        if (i % 200'000 == 0)
            (void)session.recorder().makeDurable();
        session.take({std::uint8_t(i % 2 ? 127 : 135), -1, 12, {}}, t0 + std::chrono::milliseconds(5 * i),
                     std::int32_t((36'000'000 + i * 5) % 86'400'000), 0);
    }
    (void)session.recorder().makeDurable();
}

struct Run {
    double largestGapMs = 0; // between two readings
    int late = 0;            // readings more than one interval after their time
    double saveS = 0;        // the save's own time; 0 without one
    bool saved = true;
};

// Readings every `intervalMs` on the event loop for at least `leastMs`, and
// for as long as `save` runs (begun after the first reading; called on every
// tick until it returns its time, 0 for one the tick measures itself).
using SaveStep = std::function<std::optional<double>()>;
Run sampleDuring(recording::Session &session, int intervalMs, int leastMs, const SaveStep &save)
{
    Run run;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since;
    since.start();
    qint64 lastNs = -1;
    qint64 saveBeganNs = -1;
    bool saveEnded = !save;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        const qint64 now = since.nsecsElapsed();
        if (lastNs >= 0) {
            run.largestGapMs = std::max(run.largestGapMs, double(now - lastNs) / 1e6);
            run.late += now - lastNs > 2LL * intervalMs * 1'000'000 ? 1 : 0;
        }
        lastNs = now;
        session.take({127, -1, 12, {}}, Clock::now(), 0, 0);
        if (!saveEnded) {
            if (saveBeganNs < 0)
                saveBeganNs = since.nsecsElapsed();
            if (const std::optional<double> took = save()) {
                saveEnded = true;
                run.saveS = *took > 0 ? *took : double(since.nsecsElapsed() - saveBeganNs) / 1e9;
            }
        }
        if (saveEnded && now > qint64(leastMs) * 1'000'000)
            loop.quit();
    });
    timer.start(intervalMs);
    loop.exec();
    return run;
}

// The save on its own thread: begun on the first tick, ended once finished.
SaveStep onItsThread(recording::Session &session, const QString &path, bool &saved)
{
    return [&session, path, &saved, begun = false]() mutable -> std::optional<double> {
        if (!begun) {
            begun = true;
            QFile::remove(path); // a whole save each time, not an append to the last
            session.beginSave(path);
            return std::nullopt;
        }
        if (!session.save()->finished())
            return std::nullopt;
        const double took = std::chrono::duration<double>(session.save()->running()).count();
        const std::optional<recording::SaveJob::Outcome> outcome = session.endSave();
        saved = outcome && outcome->end == recording::SaveJob::End::Saved;
        if (!saved && outcome)
            std::fprintf(stderr, "save failed: %s\n", qPrintable(outcome->message));
        return took;
    };
}

// The save as it was: on the window's thread, inside one tick, which
// measures it.
SaveStep onTheWindowsThread(recording::Session &session, const QString &path, bool &saved)
{
    return [&session, path, &saved]() -> std::optional<double> {
        (void)session.recorder().makeDurable();
        QFile::remove(path);
        try {
            recording::saveBySuffix(path, session.recorder(), session.recorder().writes());
        } catch (const recording::SaveError &error) {
            saved = false;
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error.message()));
        }
        return 0.0;
    };
}

void figures(const QString &folder, const char *suffix, std::size_t rows)
{
    recording::Session session;
    session.recorder().useJournal(folder, QStringLiteral("bench"));
    fill(session, rows);
    const QString path = folder + QStringLiteral("/save.") + QLatin1String(suffix);
    std::printf("\n%zu rows to .%s:\n", rows, suffix);
    std::printf("%-10s %-28s %14s %6s %10s\n", "interval", "case", "largest gap", "late", "save");
    // Once unmeasured: the files and the library warm for every case.
    bool warm = true;
    (void)sampleDuring(session, 100, 0, onItsThread(session, path, warm));
    double threadS = 0;
    double windowS = 0;
    for (const int interval : {5, 100}) {
        // A plain run as long as the save takes, for the gap without one.
        bool saved = true;
        const Run threaded = sampleDuring(session, interval, 1000, onItsThread(session, path, saved));
        const Run plain = sampleDuring(session, interval, int(threaded.saveS * 1000) + 1000, {});
        std::printf("%-7d ms %-28s %11.1f ms %6d %10s\n", interval, "no save", plain.largestGapMs, plain.late, "");
        std::printf("%-7d ms %-28s %11.1f ms %6d %8.2f s%s\n", interval, "save on its own thread",
                    threaded.largestGapMs, threaded.late, threaded.saveS, saved ? "" : " (failed)");
        threadS += threaded.saveS;
        if (interval == 100) {
            const Run old = sampleDuring(session, interval, 1000, onTheWindowsThread(session, path, saved));
            std::printf("%-7d ms %-28s %11.1f ms %6d %8.2f s%s\n", interval, "save on the window's thread",
                        old.largestGapMs, old.late, old.saveS, saved ? "" : " (failed)");
            windowS = old.saveS;
        }
    }
    // The save on its thread, once at each interval, against the one on the window's.
    std::printf("save's own time on its thread / on the window's thread: %.2f\n", threadS / 2 / windowS);
    session.giveUp();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::size_t csvRows = 3'000'000;
    std::size_t xlsxRows = 1'000'000;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument.startsWith(QStringLiteral("--csv-rows=")))
            csvRows = argument.section(u'=', 1).toULongLong();
        else if (argument.startsWith(QStringLiteral("--xlsx-rows=")))
            xlsxRows = argument.section(u'=', 1).toULongLong();
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Readings on the event loop while a recording of N rows is saved (a gap: the longest time\n"
                "between two readings; the save's time from its beginning to its end):\n");
    figures(dir.path(), "csv", csvRows);
    figures(dir.path(), "xlsx", xlsxRows);
    return 0;
}
