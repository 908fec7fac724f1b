// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A source of time in ns for what must agree on one: the generator port's
// signals and the capture's stamps. The real one is CLOCK_MONOTONIC; tests
// put a virtual one in its place and move it themselves.
#pragma once

#include <cstdint>
#include <ctime>

namespace port {

class Clock {
public:
    Clock() = default;
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock() = default;
    // Nanoseconds from an arbitrary start; never goes back.
    [[nodiscard]] virtual std::int64_t nowNs() = 0;
};

class MonotonicClock final : public Clock {
public:
    [[nodiscard]] std::int64_t nowNs() override
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    // The one every real capture and generator shares.
    [[nodiscard]] static MonotonicClock &instance()
    {
        static MonotonicClock clock;
        return clock;
    }
};

} // namespace port
