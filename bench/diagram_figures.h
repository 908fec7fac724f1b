// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram's figures for bench_recording: the CPU a frame costs
// while it follows a recording at 5 ms (the input window with the diagram
// beside the same window with the table, both at once), and the time to draw
// a zoomed-out view of 17 million rows from a synthetic SampleSource against
// that of a thousand rows.
#pragma once

#include "child_runs.h"
#include "forms/diagram/timing_diagram.h"
#include "process_figures.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"
#include "tool_windows.h"
#include "widgets.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <ctime>

namespace diagram_figures {

// Rows every 5 ms (or `stepUs`), made when read: ERROR toggles every 8 rows,
// SELECT every 64, PAPER END every 4096, the others stay.
class SyntheticRows final : public recording::SampleSource {
public:
    explicit SyntheticRows(std::size_t rows, std::int64_t stepUs = 5'000) : m_rows(rows), m_stepUs(stepUs) {}
    [[nodiscard]] std::size_t size() const override { return m_rows; }
    bool read(std::size_t first, std::span<recording::Sample> out) const override
    {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t row = first + i;
            const auto status = std::uint8_t(0x87 | ((row >> 3) & 1) << 3 | ((row >> 6) & 1) << 4 | ((row >> 12) & 1) << 5);
            out[i] = {std::int64_t(row) * m_stepUs, 0, status};
        }
        return true;
    }
    [[nodiscard]] recording::Columns columns() const override { return {}; }

private:
    std::size_t m_rows;
    std::int64_t m_stepUs;
};

// Child: the input window (800 x 600) records `samples` at 5 ms showing the
// diagram or the table; prints "CPU_SECONDS WALL_SECONDS DIAGRAM_PAINTS
// PAINT_CPU_SECONDS".
inline int followCase(int &argc, char **argv, bool diagram, int samples)
{
    ToolWindows windows(argc, argv);
    TForm1 &form1 = windows.form1();
    TForm2 &form2 = windows.form2();
    child<QAction>(form1, "Eingabe1")->trigger();
    form2.resize(800, 600);
    auto *interval = child<QComboBox>(form2, "ComboBox_Intervall");
    interval->setCurrentIndex(interval->findData(5));
    child<QTabWidget>(form2, "Ansicht")->setCurrentIndex(diagram ? 1 : 0);
    auto *view = child<forms::TimingDiagram>(form2, "Diagramm");
    // Counts the diagram's paints and the thread's CPU time in them: the
    // filter hands the paint to the widget itself and measures around it.
    struct Paints : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Paint)
                return false;
            const double before = threadCpuSeconds();
            watched->event(event); // QObject::event is public; the widget's own runs
            cpu += threadCpuSeconds() - before;
            ++count;
            return true;
        }
        static double threadCpuSeconds()
        {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        }
        long count = 0;
        double cpu = 0;
    } paints;
    view->installEventFilter(&paints);
    QTest::qWait(200);
    child<QPushButton>(form2, "Btn_Aufzeichnen")->click();
    // Zoomed in, then Ende: the view follows the end at its scale.
    QTest::qWait(500);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClick(view, Qt::Key_End);
    QTest::qWait(100);
    paints.count = 0;
    paints.cpu = 0;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(samples * 5);
    std::printf("%.4f %.4f %ld %.6f\n", cpuSeconds() - cpuBefore, double(wall.nsecsElapsed()) / 1e9, paints.count,
                paints.cpu);
    return 0;
}

// The mean time of drawing the whole diagram (1000 pixels of lanes) of
// `rows` synthetic rows, zoomed out to all of them.
inline double drawMs(std::size_t rows, double *summaryS = nullptr)
{
    const SyntheticRows source(rows);
    forms::TimingDiagram diagram;
    QElapsedTimer timer;
    timer.start();
    diagram.setSource(source);
    if (summaryS)
        *summaryS = double(timer.nsecsElapsed()) / 1e9;
    diagram.resize(1000 + diagram.minimumSizeHint().width() - 100, diagram.minimumSizeHint().height());
    diagram.fitAll();
    QImage image(diagram.size(), QImage::Format_RGB32);
    diagram.render(&image); // warm
    constexpr int kDraws = 10;
    timer.restart();
    for (int i = 0; i < kDraws; ++i)
        diagram.render(&image);
    return double(timer.nsecsElapsed()) / 1e6 / kDraws;
}

// The mean time of a whole frame of the diagram at `size` over `rows`
// synthetic rows `stepUs` apart, zoomed out to all of them or zoomed in
// (20 steps of + around the middle).
inline double frameMs(std::size_t rows, std::int64_t stepUs, QSize size, bool zoomedIn)
{
    const SyntheticRows source(rows, stepUs);
    forms::TimingDiagram diagram;
    diagram.setSource(source);
    diagram.resize(size);
    diagram.fitAll();
    if (zoomedIn)
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(&diagram, Qt::Key_Plus);
    QImage image(diagram.size(), QImage::Format_RGB32);
    diagram.render(&image); // warm
    constexpr int kDraws = 10;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kDraws; ++i)
        diagram.render(&image);
    return double(timer.nsecsElapsed()) / 1e6 / kDraws;
}

// A frame of the diagram window at 1920 x 1080 against the input window's tab
// at its start size, over a day at 5 ms and over a capture of a million changes.
inline void printFrames()
{
    const QSize tab(297, 150);
    const QSize window(1912, 1000);
    std::printf("A whole frame of the diagram (ms), the tab at %d x %d beside the window's diagram at %d x %d:\n",
                tab.width(), tab.height(), window.width(), window.height());
    struct Case {
        const char *name;
        std::size_t rows;
        std::int64_t stepUs;
    };
    for (const Case &c : {Case{"17 000 000 rows at 5 ms", 17'000'000, 5'000},
                          Case{"a capture of 1 000 000 changes at 1 µs", 1'000'000, 1}}) {
        for (const bool zoomedIn : {false, true}) {
            const double small = frameMs(c.rows, c.stepUs, tab, zoomedIn);
            const double large = frameMs(c.rows, c.stepUs, window, zoomedIn);
            std::printf("  %s, %s: tab %.2f, window %.2f (ratio %.2f)\n", c.name,
                        zoomedIn ? "zoomed in" : "zoomed out", small, large, large / small);
        }
    }
}

// Parent: both figures, printed.
inline void print(const QString &self, int samples)
{
    std::printf("\nTiming diagram following a recording at 5 ms (input window 800 x 600, zoomed in, "
                "%d samples),\nthe diagram shown beside the table shown, both at once:\n", samples);
    const auto results = runChildren(self,
                                     {{QStringLiteral("--case=diagram"), QStringLiteral("--samples=%1").arg(samples)},
                                      {QStringLiteral("--case=table"), QStringLiteral("--samples=%1").arg(samples)}},
                                     4);
    if (results[0] && results[1]) {
        const auto number = [](const QStringList &f, int i) { return f[i].toDouble(); };
        const double diagramCpu = number(*results[0], 0) / number(*results[0], 1);
        const double tableCpu = number(*results[1], 0) / number(*results[1], 1);
        const double paints = number(*results[0], 2);
        std::printf("  whole process CPU: with the diagram %.1f ms/s, with the table %.1f ms/s\n",
                    diagramCpu * 1000, tableCpu * 1000);
        std::printf("  diagram: %.1f paints per second, %.0f µs CPU per paint\n", paints / number(*results[0], 1),
                    paints > 0 ? number(*results[0], 3) / paints * 1e6 : 0.0);
    } else {
        std::printf("  failed\n");
    }
    double summary17M = 0;
    (void)drawMs(1000); // the fonts and the painter's caches made
    const double small = drawMs(1000);
    const double large = drawMs(17'000'000, &summary17M);
    std::printf("Drawing the whole diagram zoomed out, 1000 pixels of lanes:\n"
                "  1 000 rows %.2f ms, 17 000 000 rows %.2f ms (ratio %.2f); summing up the 17 000 000 rows "
                "%.2f s\n",
                small, large, large / small, summary17M);
    printFrames();
}

} // namespace diagram_figures
