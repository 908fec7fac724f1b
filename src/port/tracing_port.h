// A decorator that prints every PortOut and PortIn call, as it happens, before
// passing it on: "0.001234 PortOut 888 0" and "0.001301 PortIn 888 0".
#pragma once

#include "port/backend.h"

#include <chrono>
#include <cstdio>

namespace port {

class TracingPort final : public Backend {
public:
    using Clock = std::chrono::steady_clock;

    // Times are printed in seconds since `start`.
    TracingPort(Backend &inner, std::FILE *sink, Clock::time_point start);

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;

private:
    void print(const char *operation, int port, long long value);

    Backend &m_inner;
    std::FILE *m_sink;
    Clock::time_point m_start;
};

} // namespace port
