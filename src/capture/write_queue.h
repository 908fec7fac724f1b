// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Output writes handed to the capture's thread: ppdev serves one ioctl at a
// time on every port, so a write from another thread would wait behind the
// reading loop; the loop puts them out itself, between two readings, and
// keeps their times. The loop looks at one atomic flag per reading.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace capture {

class WriteQueue {
public:
    void push(std::uint8_t value)
    {
        const std::lock_guard lock(m_mutex);
        m_values.push_back(value);
        m_pending.store(true, std::memory_order_release);
    }
    [[nodiscard]] bool pending() const { return m_pending.load(std::memory_order_relaxed); }
    // The values pushed since the last take, in order.
    [[nodiscard]] std::vector<std::uint8_t> take()
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::uint8_t> values;
        values.swap(m_values);
        m_pending.store(false, std::memory_order_relaxed);
        return values;
    }

private:
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_values;
    std::atomic<bool> m_pending{false};
};

} // namespace capture
