// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The fast capture's figures: readings per second against a bare loop of the
// same register reads and clock reads on the same port, measured in one run;
// the CPU per reading, the time in gaps and the memory per million changes.
// bench_capture [PORT] [SECONDS]: PORT as --port takes it (generator unless
// given; /dev/parport0 in the virtual PC), SECONDS 1 unless given.
#include "capture/capture.h"
#include "port/clock.h"
#include "port/port_choice.h"
#include "port/status_lines.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The bare loop: the status and data registers and a clock read per reading, nothing kept.
double bareReadingsPerSecond(port::Backend &backend, double seconds)
{
    port::Clock &clock = port::MonotonicClock::instance();
    const std::int64_t start = clock.nowNs();
    const auto end = start + std::int64_t(seconds * 1e9);
    std::uint64_t reads = 0;
    unsigned sink = 0;
    for (std::int64_t now = start; now < end; now = clock.nowNs()) {
        sink += backend.in(port::kStatusRegister);
        sink += backend.in(port::kDataRegister);
        ++reads;
    }
    std::fprintf(stderr, "%u\r", sink & 1); // keeps the reads from being dropped
    return double(reads) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string setting = argc > 1 ? argv[1] : "generator";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 1.0;
    port::PortChoice choice = port::choosePort(setting);
    if (!choice.backend) {
        std::fprintf(stderr, "%s\n", choice.message.c_str());
        return 1;
    }
    capture::Settings settings;
    settings.lines = capture::Lines::DataOut; // every port can; the same two reads as the bare loop
    settings.pretriggerPercent = 0;
    settings.lengthUs = std::int64_t(seconds * 1e6);

    const double bare = bareReadingsPerSecond(*choice.backend, seconds);
    const double cpuBefore = threadCpuSeconds();
    std::unique_ptr<capture::CaptureResult> result;
    {
        capture::Capture running(*choice.backend, settings);
        result = running.result();
    }
    const double cpu = threadCpuSeconds() - cpuBefore;
    const capture::Summary &summary = result->summary();
    std::int64_t inGapsUs = 0;
    for (const recording::Gap &gap : result->gaps().all())
        inGapsUs += gap.lengthUs();
    const double changes = double(result->size());

    std::printf("port: %s, %.1f s\n", choice.name.c_str(), seconds);
    std::printf("bare loop (status + data + clock): %.0f readings/s\n", bare);
    std::printf("capture: %lld readings/s (%.2f x the bare loop), median interval %lld ns\n",
                static_cast<long long>(summary.readingsPerSecond), double(summary.readingsPerSecond) / bare,
                static_cast<long long>(summary.medianIntervalNs));
    std::printf("CPU per reading: %.1f ns (the waiting thread included)\n", cpu * 1e9 / double(summary.reads));
    std::printf("gaps: %zu, %.2f %% of the time, longest %lld us\n", summary.gaps,
                100.0 * double(inGapsUs) / double(summary.durationUs), static_cast<long long>(summary.longestGapUs));
    std::printf("changes: %.0f, memory %.2f MiB per million changes\n", changes,
                double(summary.memoryBytes) / (1 << 20) / changes * 1e6);
    return 0;
}
