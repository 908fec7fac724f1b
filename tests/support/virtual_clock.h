// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A clock that moves only when the test moves it, for the generator port and
// the capture. Safe to read from the capture's thread while a test waits.
#pragma once

#include "port/clock.h"

#include <atomic>

namespace testsupport {

class VirtualClock final : public port::Clock {
public:
    [[nodiscard]] std::int64_t nowNs() override { return m_now.load(std::memory_order_relaxed); }
    void advance(std::int64_t ns) { m_now.fetch_add(ns, std::memory_order_relaxed); }
    void set(std::int64_t ns) { m_now.store(ns, std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> m_now{1'000'000'000};
};

} // namespace testsupport
