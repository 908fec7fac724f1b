// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// What the port check costs a start: the whole check on this machine (as
// --port=auto's fallback runs it before the window shows), and, as the
// yardstick, the reads alone of the same kernel files, each repeated and
// timed in one run. Usage: bench_check [--runs=N] (default 200).
#include "check/machine_reader.h"
#include "check/port_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template<typename Work>
std::vector<double> timed(int runs, Work work)
{
    std::vector<double> microseconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(microseconds.begin(), microseconds.end());
    return microseconds;
}

double mean(const std::vector<double> &figures)
{
    double sum = 0;
    for (const double figure : figures)
        sum += figure;
    return sum / double(figures.size());
}

void print(const char *what, const std::vector<double> &figures)
{
    std::printf("%-30s mean %9.1f us  median %9.1f us  p99 %9.1f us\n", what, mean(figures),
                figures[figures.size() / 2], figures[std::min(figures.size() - 1, figures.size() * 99 / 100)]);
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 200;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));

    const check::MachineReader machine;
    std::size_t kept = 0;
    const auto whole = timed(runs, [&] { kept += check::PortCheck(machine).run().ports.size(); });
    const auto reads = timed(runs, [&] {
        for (const char *file : {"/proc/modules", "/proc/self/status", "/etc/group", "/etc/passwd"})
            kept += machine.read(file).text.size();
    });
    std::printf("bench_check: %d runs (%zu)\n", runs, kept);
    print("the whole check", whole);
    print("reading its four files alone", reads);
    std::printf("ratio whole / reads: mean %.1f, median %.1f\n", mean(whole) / mean(reads),
                whole[whole.size() / 2] / reads[reads.size() / 2]);
    return 0;
}
