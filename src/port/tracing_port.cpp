// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The trace lines, their buffer for a slow reader, and the non-blocking writes.
#include "port/tracing_port.h"

#include "os/error_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace port {

namespace {

// Writes all of `size` bytes unless the descriptor would block or fails; true when all went.
bool writeAll(int fd, const char *data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Appends the digits of `value` to `out`, at least `width` of them.
char *digits(char *out, unsigned long long value, int width) noexcept
{
    std::array<char, 24> reversed{};
    int count = 0;
    do {
        reversed[static_cast<std::size_t>(count++)] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < width);
    while (count > 0)
        *out++ = reversed[static_cast<std::size_t>(--count)];
    return out;
}

} // namespace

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

void TracingPort::resetFromSignal() noexcept
{
    m_inner.resetFromSignal();
    if (m_stopped)
        return;
    const int savedErrno = errno;
    // steady_clock is CLOCK_MONOTONIC, whose reading is async-signal-safe;
    // snprintf is not, so the line is built here.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long sinceStart =
        (static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec -
         std::chrono::duration_cast<std::chrono::nanoseconds>(m_start.time_since_epoch()).count() + 500) /
        1000;
    const auto micros = static_cast<unsigned long long>(std::max(sinceStart, 0LL));
    std::array<char, 64> line{};
    char *end = digits(line.data(), micros / 1'000'000, 1);
    *end++ = '.';
    end = digits(end, micros % 1'000'000, 6);
    constexpr std::string_view rest = " PortOut 888 0\n";
    end = std::copy(rest.begin(), rest.end(), end);

    const bool toggle = !m_regularFile && m_flags >= 0 && (m_flags & O_NONBLOCK) == 0;
    if (toggle)
        ::fcntl(m_fd, F_SETFL, m_flags | O_NONBLOCK);
    // The line goes only after every line before it, so the trace stays whole.
    // A crash on another thread while the main thread was amid a write may
    // repeat or cut a line; the port's 0 does not depend on the trace.
    if (writeAll(m_fd, m_waiting.data(), m_waiting.size()))
        writeAll(m_fd, line.data(), static_cast<std::size_t>(end - line.data()));
    if (toggle)
        ::fcntl(m_fd, F_SETFL, m_flags);
    errno = savedErrno;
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
    // The seconds with a point under any locale: printf's %f would take the
    // locale's decimal comma, and a reader of the trace expects "0.068785".
    char *const end = line.data() + line.size();
    const auto seconds = std::to_chars(line.data(), end - 48, elapsed.count(), std::chars_format::fixed, 6);
    char *next = seconds.ec == std::errc{} ? seconds.ptr : line.data();
    const int length = std::snprintf(next, static_cast<std::size_t>(end - next), " %s %d %lld\n",
                                     operation, port, value);
    next += std::clamp(length, 0, static_cast<int>(end - next) - 1);
    const auto size = static_cast<std::size_t>(next - line.data());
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
        std::fprintf(m_errors, "velkan: Trace beendet: %s\n", os::errorText(error).c_str());
    std::fflush(m_errors);
}

} // namespace port
