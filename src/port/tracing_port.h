// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A decorator that prints every PortOut and PortIn call, as it happens, before
// passing it on: "0.001234 PortOut 888 0" and "0.001301 PortIn 888 0"; the
// control register as "PortOut 890 12", a turn of the data lines as
// "PortDir 888 1" (inputs) and "PortDir 888 0" (outputs).
//
// The trace never holds up the port calls: lines go to the sink's descriptor
// without blocking, and what its reader has not taken yet waits in a buffer of
// kBufferLimit bytes. When that is full, the oldest waiting lines make room
// for the new ones (so the last state of the port reaches the reader), and how
// many were dropped is said on the error stream once the reader has caught up.
// A sink that fails (a pipe whose reader has gone) ends the trace with one
// line on the error stream; the port calls go on. A crash's reset of the port
// is traced too, as "PortOut 888 0".
#pragma once

#include "port/backend.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace port {

class TracingPort final : public Backend {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kBufferLimit = 64 * 1024;
    // How long the end waits at most for a slow reader to take the last lines.
    static constexpr std::chrono::milliseconds kFinalWait{500};

    // Times are printed in seconds since `start`. The lines are written to the
    // descriptor of `sink`, past its stdio buffer; messages go to `errors`.
    TracingPort(Backend &inner, std::FILE *sink, Clock::time_point start,
                std::FILE *errors = stderr);
    // Gives the reader up to kFinalWait to take the lines still waiting.
    ~TracingPort() override;

    TracingPort(const TracingPort &) = delete;
    TracingPort &operator=(const TracingPort &) = delete;

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    // Resets the inner backend, then, where the lines still waiting go out at
    // once, traces its 0 after them, formatted by hand as print() does.
    void resetFromSignal() noexcept override;
    [[nodiscard]] bool canReadData() const override { return m_inner.canReadData(); }
    void setDataInput(bool input) override;
    [[nodiscard]] bool dataInput() const override { return m_inner.dataInput(); }
    [[nodiscard]] bool hasInterrupt() const override { return m_inner.hasInterrupt(); }
    [[nodiscard]] int takeInterrupts() override { return m_inner.takeInterrupts(); }

    // Bytes waiting for the reader.
    [[nodiscard]] std::size_t waiting() const { return m_waiting.size(); }

private:
    void print(const char *operation, int port, long long value);
    void makeRoom(std::size_t needed);
    void deliver();
    void reportDropped();
    void stop(int error);

    Backend &m_inner;
    int m_fd;
    std::FILE *m_errors;
    Clock::time_point m_start;
    // The file status flags the sink came with; O_NONBLOCK is added for each
    // write only, since the open file may be shared with a terminal's shell.
    int m_flags = -1;
    bool m_regularFile = false;
    bool m_stopped = false;
    std::string m_waiting;
    // The first waiting line was written in part; its rest must go first.
    bool m_lineBegun = false;
    std::size_t m_dropped = 0;
};

} // namespace port
