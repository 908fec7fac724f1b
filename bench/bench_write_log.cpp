// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What the log of the data register's writes costs: a day of writes every
// 5 ms (17.28 million) on a simulated clock with the timer's jitter, counting
// up as "Rauf " does or at random, its
// memory per write, and the time to add, to read by index, by time and in
// blocks; and an hour of readings and writes every 5 ms saved as .vcd.
// Prints figures; no test.
#include "recording/sample_source.h"
#include "recording/files/vcd_writer.h"
#include "recording/write_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void day(const char *what, int jitterUs, bool randomBytes = false)
{
    constexpr std::int64_t kWrites = 24LL * 3600 * 1000 / 5;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> off(-jitterUs, jitterUs);
    recording::WriteLog log;
    auto start = Clock::now();
    for (std::int64_t i = 0; i < kWrites; ++i)
        log.add(i * 5000 + (jitterUs ? off(random) : 0), randomBytes ? std::uint8_t(random()) : std::uint8_t(i));
    const double add = secondsSince(start);

    std::uniform_int_distribution<std::int64_t> anyIndex(0, kWrites - 1);
    constexpr int kLookups = 1'000'000;
    std::uint64_t sink = 0;
    start = Clock::now();
    for (int i = 0; i < kLookups; ++i)
        sink += log.at(std::size_t(anyIndex(random))).value;
    const double at = secondsSince(start);
    start = Clock::now();
    for (int i = 0; i < kLookups; ++i)
        sink += log.lowerBound(anyIndex(random) * 5000);
    const double bound = secondsSince(start);
    std::vector<recording::WriteLog::Write> block(4096);
    start = Clock::now();
    for (std::size_t first = 0; first + block.size() <= log.size(); first += block.size()) {
        log.read(first, block);
        sink += block.back().value;
    }
    const double read = secondsSince(start);

    std::printf("%s: %lld writes, %.1f MiB (%.2f bytes per write); add %.0f ns, at() %.0f ns, "
                "lowerBound() %.0f ns, read in blocks %.1f ns per write (%llu)\n",
                what, static_cast<long long>(kWrites), double(log.memoryBytes()) / (1 << 20),
                double(log.memoryBytes()) / double(kWrites), add / double(kWrites) * 1e9, at / kLookups * 1e9,
                bound / kLookups * 1e9, read / double(kWrites) * 1e9, static_cast<unsigned long long>(sink % 10));
}

void hourAsVcd()
{
    // "Rauf " on a loopback plug: a write every 5 ms, a reading 1 ms after it.
    constexpr std::int64_t kSteps = 3600LL * 1000 / 5;
    recording::WriteLog log;
    std::vector<recording::Sample> samples;
    samples.reserve(std::size_t(kSteps));
    for (std::int64_t i = 0; i < kSteps; ++i) {
        const auto value = std::uint8_t(i);
        log.add(i * 5000, value);
        samples.push_back({(i * 5 + 1) * 1000, 0, std::uint8_t(0x87 ^ ((value & 0x1F) << 3)), -1, 0x0C,
                           recording::kCarriesControl | recording::kCarriesAck, std::uint32_t(i / 16)});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stunde.vcd"));
    const auto start = Clock::now();
    recording::saveVcd(path, recording::SampleSpan(samples), log, QDateTime::currentDateTime());
    const double seconds = secondsSince(start);
    std::printf("an hour of readings and writes every 5 ms (%lld each) saved as .vcd: %.2f s, %.1f MiB\n",
                static_cast<long long>(kSteps), seconds, double(QFileInfo(path).size()) / (1 << 20));
}

} // namespace

int main()
{
    std::printf("A day of writes every 5 ms, as the output window's fastest run puts them out:\n");
    day("steady 5 ms steps", 0);
    day("steps off by up to ±60 µs", 60);
    day("steps off by up to ±2 ms", 2000);
    day("±60 µs, each byte at random", 60, true);
    hourAsVcd();
    return 0;
}
