// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A port decorator that counts the writes going through it, and an event loop
// that runs until a number of them is reached. Waiting this way costs the
// measured program nothing: QTest::qWaitFor would sleep 10 ms at a time with
// the event loop blocked, and polling would add wake-ups of its own.
#pragma once

#include "port/backend.h"

#include <QEventLoop>
#include <QTimer>
#include <cstddef>
#include <functional>

class CountingPort final : public port::Backend {
public:
    explicit CountingPort(port::Backend &inner) : m_inner(inner) {}

    void out(int address, std::int32_t value) override
    {
        m_inner.out(address, value);
        ++m_writes;
        if (m_writes >= m_target && m_reached)
            m_reached();
    }
    [[nodiscard]] std::uint8_t in(int address) override { return m_inner.in(address); }
    void resetFromSignal() noexcept override { m_inner.resetFromSignal(); }

    [[nodiscard]] std::size_t writes() const { return m_writes; }

    // Runs the event loop until `count` writes have gone through in all, or
    // `timeoutMs` have passed; true when the count was reached.
    bool runUntil(std::size_t count, int timeoutMs)
    {
        if (m_writes >= count)
            return true;
        QEventLoop loop;
        m_target = count;
        m_reached = [&loop] { loop.quit(); };
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_reached = nullptr;
        return m_writes >= count;
    }

private:
    port::Backend &m_inner;
    std::size_t m_writes = 0;
    std::size_t m_target = 0;
    std::function<void()> m_reached;
};
