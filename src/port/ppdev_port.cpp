// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The ppdev backend: opening and claiming /dev/parportN, the data register
// reads and writes, and what each errno means to the user.
#include "port/ppdev_port.h"

#include "os/error_text.h"
#include "port/status_lines.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace port {

namespace {

// Closes the descriptor unless it was handed on.
class FdGuard {
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    ~FdGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

PpdevPort::OpenResult failed(int error)
{
    return {nullptr, classifyOpenError(error), error};
}

PpdevPort::OpenResult claimFailed(int error)
{
    return {nullptr, classifyClaimError(error), error};
}

} // namespace

OpenFailure classifyOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return OpenFailure::NoSuchDevice;
    case EACCES:
    case EPERM:
        return OpenFailure::PermissionDenied;
    case EBUSY:
    case EAGAIN:
        return OpenFailure::Busy;
    case ENOTTY:
    case EINVAL:
    case EISDIR:
        return OpenFailure::NotAParallelPort;
    default:
        return OpenFailure::Other;
    }
}

OpenFailure classifyClaimError(int error)
{
    // ppdev registers the device at the first claim. An exclusive registration
    // is refused with ENXIO while any other driver (lp, another ppdev user) is
    // registered on the port; the node itself exists only for a present port.
    if (error == ENXIO)
        return OpenFailure::Busy;
    return classifyOpenError(error);
}

PpdevPort::OpenResult PpdevPort::open(const std::string &path)
{
    FdGuard fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return failed(errno);

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failed(errno);
    if (!S_ISCHR(info.st_mode))
        return {nullptr, OpenFailure::NotAParallelPort, ENOTTY};

    // Exclusive registration makes the claim fail at once where the printer
    // driver or another program has the port, instead of blocking.
    if (::ioctl(fd.get(), PPEXCL) != 0)
        return failed(errno);
    if (::ioctl(fd.get(), PPCLAIM) != 0)
        return claimFailed(errno);

    int mode = IEEE1284_MODE_COMPAT;
    int forward = 0;
    if (::ioctl(fd.get(), PPSETMODE, &mode) != 0 || ::ioctl(fd.get(), PPDATADIR, &forward) != 0) {
        const int error = errno;
        ::ioctl(fd.get(), PPRELEASE);
        return failed(error);
    }
    return {std::unique_ptr<PpdevPort>(new PpdevPort(fd.release(), path)), OpenFailure::None, 0};
}

PpdevPort::~PpdevPort()
{
    ::ioctl(m_fd, PPRELEASE);
    ::close(m_fd);
}

void PpdevPort::out(int, std::int32_t value)
{
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    if (::ioctl(m_fd, PPWDATA, &byte) != 0)
        fail("Schreiben", errno);
}

void PpdevPort::resetFromSignal() noexcept
{
    const int savedErrno = errno;
    unsigned char zero = 0;
    ::ioctl(m_fd, PPWDATA, &zero);
    errno = savedErrno;
}

std::uint8_t PpdevPort::in(int port)
{
    unsigned char byte = 0;
    if (::ioctl(m_fd, port == kStatusRegister ? PPRSTATUS : PPRDATA, &byte) != 0)
        fail("Lesen", errno);
    return byte;
}

void PpdevPort::fail(const char *operation, int error) const
{
    // The faults a port meets while in use, in the tool's language; a port
    // that vanishes while in use (unplugged) answers ENODEV or ENXIO.
    const std::string cause = error == ENODEV || error == ENXIO
                                  ? "Gerät nicht mehr vorhanden (" + os::errorName(error) + ")"
                                  : os::errorText(error);
    throw PortError(m_path + ": " + operation + " fehlgeschlagen: " + cause);
}

} // namespace port
