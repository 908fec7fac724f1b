// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The trace lines, their buffer for a slow reader, and the non-blocking writes.
#include "port/tracing_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace port {

TracingPort::TracingPort(Backend &inner, std::FILE *sink, Clock::time_point start,
                         std::FILE *errors)
    : m_inner(inner), m_fd(::fileno(sink)), m_errors(errors), m_start(start)
{
    // Whatever went through stdio before comes first.
    std::fflush(sink);
    struct stat status {};
    m_regularFile = ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode);
    m_flags = ::fcntl(m_fd, F_GETFL);
}

TracingPort::~TracingPort()
{
    const auto deadline = Clock::now() + kFinalWait;
    while (!m_stopped && !m_waiting.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd writable{m_fd, POLLOUT, 0};
        if (::poll(&writable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        deliver();
    }
    if (!m_stopped && !m_waiting.empty())
        m_dropped += static_cast<std::size_t>(
            std::count(m_waiting.begin(), m_waiting.end(), '\n'));
    reportDropped();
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

void TracingPort::setDataInput(bool input)
{
    print("PortDir", kDataRegister, input ? 1 : 0);
    m_inner.setDataInput(input);
}

void TracingPort::print(const char *operation, int port, long long value)
{
    if (m_stopped)
        return;
    const std::chrono::duration<double> elapsed = Clock::now() - m_start;
    std::array<char, 96> line{};
    const int length = std::snprintf(line.data(), line.size(), "%.6f %s %d %lld\n",
                                     elapsed.count(), operation, port, value);
    const auto size = std::min(static_cast<std::size_t>(std::max(length, 0)), line.size() - 1);
    makeRoom(size);
    m_waiting.append(line.data(), size);
    deliver();
}

void TracingPort::makeRoom(std::size_t needed)
{
    if (m_waiting.size() + needed <= kBufferLimit)
        return;
    // Drops whole lines after the one begun, a quarter of the buffer at once,
    // so that a reader that stays slow does not cost a move of the buffer per line.
    const std::size_t keep = m_lineBegun ? m_waiting.find('\n') + 1 : 0;
    const std::size_t target = std::min(m_waiting.size(),
                                        keep + std::max(needed, kBufferLimit / 4));
    const std::size_t end = target < m_waiting.size() ? m_waiting.find('\n', target - 1) + 1
                                                      : m_waiting.size();
    m_dropped += static_cast<std::size_t>(
        std::count(m_waiting.begin() + static_cast<std::ptrdiff_t>(keep),
                   m_waiting.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    m_waiting.erase(keep, end - keep);
}

void TracingPort::deliver()
{
    const bool toggle = !m_regularFile && m_flags >= 0 && (m_flags & O_NONBLOCK) == 0;
    if (toggle)
        ::fcntl(m_fd, F_SETFL, m_flags | O_NONBLOCK);
    std::size_t written = 0;
    int error = 0;
    while (written < m_waiting.size()) {
        const ssize_t n = ::write(m_fd, m_waiting.data() + written, m_waiting.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                error = errno;
            break;
        }
    }
    if (toggle)
        ::fcntl(m_fd, F_SETFL, m_flags);

    if (written > 0) {
        m_lineBegun = m_waiting[written - 1] != '\n';
        m_waiting.erase(0, written);
    }
    if (error != 0)
        stop(error);
    else if (m_waiting.empty())
        reportDropped();
}

void TracingPort::reportDropped()
{
    if (m_dropped == 0)
        return;
    std::fprintf(m_errors, "velkan: Trace: %zu Zeilen verworfen, die Ausgabe wurde nicht "
                           "schnell genug gelesen\n",
                 m_dropped);
    std::fflush(m_errors);
    m_dropped = 0;
}

void TracingPort::stop(int error)
{
    m_stopped = true;
    m_waiting.clear();
    m_dropped = 0;
    if (error == EPIPE)
        std::fprintf(m_errors, "velkan: Trace beendet, die Ausgabe hat keinen Leser mehr\n");
    else
        std::fprintf(m_errors, "velkan: Trace beendet: %s\n", std::strerror(error));
    std::fflush(m_errors);
}

} // namespace port
