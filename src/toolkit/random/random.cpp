// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The pseudo-random generator and its seeding from the clock.
#include "toolkit/random/random.h"

#include <QDateTime>
#include <limits>
#include <random>

namespace toolkit {

namespace {

// SplitMix64: every output is well mixed even when successive seeds lie close
// together, as seeds taken from the clock do.
class SplitMix64 {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    void seed(std::uint64_t value) { m_state = value; }
    result_type operator()()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state = 0;
};

SplitMix64 &generator()
{
    static SplitMix64 instance;
    return instance;
}

} // namespace

std::uint32_t millisecondsOfDayUtc()
{
    return static_cast<std::uint32_t>(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay());
}

void Randomize() { RandomSeed(millisecondsOfDayUtc()); }

void RandomSeed(std::uint64_t seed) { generator().seed(seed); }

int Random(int range)
{
    std::uniform_int_distribution<int> draw(0, range - 1);
    return draw(generator());
}

} // namespace toolkit
