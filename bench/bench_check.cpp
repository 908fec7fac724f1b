// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// What the port check costs a start: the whole check on this machine (as
// --port=auto's fallback runs it before the window shows), and, as the
// yardstick, the reads alone of the same kernel files, each repeated and
// timed in one run; then the check of a prepared machine with many ports
// (each device a link to /dev/null, so that every claim forks, opens and is
// refused as on a machine whose devices are no parallel ports).
// Usage: bench_check [--runs=N] (default 200) [--ports=N] (default 1000).
#include "check/machine_reader.h"
#include "check/port_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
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

void writeFile(const std::filesystem::path &path, const std::string &text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A machine below `root` with `ports` ports the kernel drives, their devices
// links to /dev/null.
void prepareManyPorts(const std::filesystem::path &root, int ports)
{
    writeFile(root / "proc/self/status", "Uid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\nGroups:\t1000\n");
    writeFile(root / "etc/passwd", "anna:x:1000:1000::/home/anna:/bin/sh\n");
    writeFile(root / "etc/group", "lp:x:7:\nanna:x:1000:\n");
    writeFile(root / "proc/modules", "ppdev 1 0 - Live 0x0\nparport_pc 1 0 - Live 0x0\nparport 1 2 - Live 0x0\n");
    std::filesystem::create_directories(root / "dev");
    for (int i = 0; i < ports; ++i) {
        const std::string name = "parport" + std::to_string(i);
        const std::filesystem::path sysctl = root / "proc/sys/dev/parport" / name;
        writeFile(sysctl / "base-addr", std::to_string(0x1000 + 8 * i) + "\t0\n");
        writeFile(sysctl / "irq", "-1\n");
        writeFile(sysctl / "dma", "-1\n");
        writeFile(sysctl / "modes", "PCSPP,TRISTATE\n");
        std::filesystem::create_symlink("/dev/null", root / "dev" / name);
    }
}

void manyPorts(int ports)
{
    char pattern[] = "/tmp/bench_check.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("bench_check: mkdtemp");
        return;
    }
    const std::filesystem::path root(pattern);
    prepareManyPorts(root, ports);
    const check::MachineReader machine(root);
    std::size_t claimed = 0;
    const auto once = timed(3, [&] {
        // A port is claimed where its access was tried; the others the
        // check's bound in time left out.
        const check::Report report = check::PortCheck(machine).run();
        claimed = 0;
        for (const check::Block &block : report.ports)
            claimed += block.facts.back().value.rfind("nicht geprüft", 0) != 0;
    });
    std::printf("the check of %d ports (%zu of them claimed): median %.1f ms, slowest %.1f ms\n", ports, claimed,
                once[1] / 1000.0, once[2] / 1000.0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 200;
    int ports = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--ports=", 8) == 0)
            ports = std::clamp(std::atoi(argv[i] + 8), 1, 1000);
    }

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
    manyPorts(ports);
    return 0;
}
