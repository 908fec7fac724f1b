// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The ppdev backend: opening and claiming /dev/parportN, the register reads
// and writes, the data direction, the interrupt count, and what each errno
// means to the user.
#include "port/ppdev_port.h"

#include "os/error_text.h"
#include "port/control_lines.h"
#include "port/status_lines.h"

#include <cerrno>
#include <fstream>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace port {

namespace {

PpdevPort::OpenResult failed(int error)
{
    return {nullptr, classifyOpenError(error), error};
}

PpdevPort::OpenResult claimFailed(int error)
{
    return {nullptr, classifyClaimError(error), error};
}

// The port's interrupt line as the parport driver reports it: -1 where it has
// none (parport_pc takes one only when given irq=), or where it cannot be read.
int interruptLine(dev_t device)
{
    std::ifstream file("/proc/sys/dev/parport/parport" + std::to_string(minor(device)) + "/irq");
    int irq = -1;
    if (!(file >> irq))
        return -1;
    return irq;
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
    os::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
    unsigned int modes = 0;
    if (::ioctl(fd.get(), PPSETMODE, &mode) != 0 || ::ioctl(fd.get(), PPDATADIR, &forward) != 0 ||
        ::ioctl(fd.get(), PPGETMODES, &modes) != 0) {
        const int error = errno;
        ::ioctl(fd.get(), PPRELEASE);
        return failed(error);
    }
    auto port = std::unique_ptr<PpdevPort>(new PpdevPort(std::move(fd), path));
    port->m_modes = modes;
    port->m_interrupt = interruptLine(info.st_rdev) >= 0;
    return {std::move(port), OpenFailure::None, 0};
}

PpdevPort::~PpdevPort() { ::ioctl(m_fd.get(), PPRELEASE); }

void PpdevPort::out(int port, std::int32_t value)
{
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    // parport_pc writes the four line bits of the control register only.
    const bool control = port == kControlRegister;
    if (::ioctl(m_fd.get(), control ? PPWCONTROL : PPWDATA, &byte) != 0)
        fail(control ? "Schreiben des Steuerregisters" : "Schreiben", errno);
}

void PpdevPort::resetFromSignal() noexcept
{
    const int savedErrno = errno;
    unsigned char zero = 0;
    ::ioctl(m_fd.get(), PPWDATA, &zero);
    errno = savedErrno;
}

std::uint8_t PpdevPort::in(int port)
{
    unsigned char byte = 0;
    if (port == kControlRegister) {
        if (::ioctl(m_fd.get(), PPRCONTROL, &byte) != 0)
            fail("Lesen des Steuerregisters", errno);
        return byte;
    }
    if (::ioctl(m_fd.get(), port == kStatusRegister ? PPRSTATUS : PPRDATA, &byte) != 0)
        fail("Lesen", errno);
    return byte;
}

bool PpdevPort::canReadData() const { return (m_modes & PARPORT_MODE_TRISTATE) != 0; }

void PpdevPort::setDataInput(bool input)
{
    if (input && !canReadData())
        Backend::setDataInput(input);
    int reverse = input ? 1 : 0;
    if (::ioctl(m_fd.get(), PPDATADIR, &reverse) != 0)
        fail("Umschalten der Datenleitungen", errno);
    m_dataInput = input;
}

int PpdevPort::takeInterrupts()
{
    int count = 0;
    if (::ioctl(m_fd.get(), PPCLRIRQ, &count) != 0)
        fail("Abfragen der Interrupts", errno);
    return count;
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
