#include "port/tracing_port.h"

namespace port {

TracingPort::TracingPort(Backend &inner, std::FILE *sink, Clock::time_point start)
    : m_inner(inner), m_sink(sink), m_start(start)
{
}

void TracingPort::out(int port, std::int32_t value)
{
    // The line is printed before the write, so a failing write is still traced.
    print("PortOut", port, value);
    m_inner.out(port, value);
}

std::uint8_t TracingPort::in(int port)
{
    const std::uint8_t byte = m_inner.in(port);
    print("PortIn", port, byte);
    return byte;
}

void TracingPort::print(const char *operation, int port, long long value)
{
    const std::chrono::duration<double> elapsed = Clock::now() - m_start;
    std::fprintf(m_sink, "%.6f %s %d %lld\n", elapsed.count(), operation, port, value);
    std::fflush(m_sink);
}

} // namespace port
