// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The held spin button's repeat: the value field's up button is pressed and
// held for a while, and the times of its steps are taken from the field's
// change event. Beside it, a plain button's own repeat with the same delay and
// interval. Prints the first delay and the median, least and greatest interval
// of each, in milliseconds. On the offscreen platform unless -platform says
// otherwise.
//   bench_spin_repeat [--hold=MS] (default 3000)
#include "toolkit/process/application.h"
#include "toolkit/widgets/spin_edit.h"

#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Figures {
    double first = 0;
    double median = 0;
    double least = 0;
    double greatest = 0;
};

// `times` in ms since the press; the last is the release's own step and left out.
Figures figuresOf(std::vector<double> times)
{
    Figures figures;
    if (times.size() < 3)
        return figures;
    times.pop_back();
    figures.first = times.front();
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    figures.median = gaps[gaps.size() / 2];
    figures.least = gaps.front();
    figures.greatest = gaps.back();
    return figures;
}

void print(const char *what, const Figures &figures)
{
    std::printf("%-28s first %7.2f  median %7.2f  least %7.2f  greatest %7.2f\n", what, figures.first,
                figures.median, figures.least, figures.greatest);
}

// Presses `button`, holds it `holdMs`, releases it; the times of `count` changes.
template <typename Counted>
std::vector<double> hold(QToolButton *button, int holdMs, Counted &&connectStep)
{
    std::vector<double> times;
    QElapsedTimer clock;
    connectStep([&] { times.push_back(clock.nsecsElapsed() / 1e6); });
    clock.start();
    QTest::mousePress(button, Qt::LeftButton);
    QTest::qWait(holdMs);
    QTest::mouseRelease(button, Qt::LeftButton);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    int holdMs = 3000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--hold=", 7) == 0)
            holdMs = std::stoi(argv[i] + 7);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    toolkit::Application application(argc, argv);

    QWidget window;
    auto *field = new toolkit::SpinEdit(&window);
    field->setGeometry(0, 0, 65, 34);
    field->setMaxValue(100000);
    auto *plain = new QToolButton(&window);
    plain->setGeometry(80, 0, 20, 20);
    plain->setAutoRepeat(true);
    plain->setAutoRepeatDelay(400);
    plain->setAutoRepeatInterval(100);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    const auto spin = hold(field->upButton(), holdMs, [&](auto step) { field->onChange.connect(step); });
    const auto button = hold(plain, holdMs, [&](auto step) {
        QObject::connect(plain, &QToolButton::clicked, plain, step);
    });
    std::printf("held %d ms; steps: spin field %zu, plain button %zu\n", holdMs, spin.size(), button.size());
    print("spin field (toolkit timer)", figuresOf(spin));
    print("plain button's own repeat", figuresOf(button));
    return 0;
}
