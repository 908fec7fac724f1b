// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A real parallel port through the kernel's ppdev driver (/dev/parportN).
// The port is registered exclusively and claimed for the whole lifetime of the
// object, so no other program can drive the lines meanwhile; the destructor
// releases and closes it.
#pragma once

#include "os/unique_fd.h"
#include "port/backend.h"

#include <memory>
#include <string>

namespace port {

// Why a device could not be had.
enum class OpenFailure {
    None,
    NoSuchDevice,     // the path does not exist or has no port behind it
    PermissionDenied, // the user may not open it (not in group lp)
    Busy,             // another program or the printer driver holds the port
    NotAParallelPort, // the path is something else
    Other,            // any other error; see the errno
};

class PpdevPort final : public Backend {
public:
    struct OpenResult {
        std::unique_ptr<PpdevPort> port; // set on success
        OpenFailure failure = OpenFailure::None;
        int error = 0; // errno of the failing step
    };

    // Opens, registers exclusively, claims and sets the data lines to output.
    // Never waits for another holder of the port.
    [[nodiscard]] static OpenResult open(const std::string &path);

    ~PpdevPort() override;

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    // One PPWDATA ioctl on the descriptor already open and claimed.
    void resetFromSignal() noexcept override;

    // PPGETMODES lists PARPORT_MODE_TRISTATE.
    [[nodiscard]] bool canReadData() const override;
    void setDataInput(bool input) override;
    [[nodiscard]] bool dataInput() const override { return m_dataInput; }
    // /proc/sys/dev/parport/parportN/irq is not -1. The driver enables the
    // interrupt (control bit 4) itself when the port is claimed.
    [[nodiscard]] bool hasInterrupt() const override { return m_interrupt; }
    // PPCLRIRQ: the count ppdev's handler kept, cleared.
    [[nodiscard]] int takeInterrupts() override;

    [[nodiscard]] const std::string &path() const { return m_path; }
    // The modes PPGETMODES reported (PARPORT_MODE_*).
    [[nodiscard]] unsigned int modes() const { return m_modes; }
    // The descriptor, readable for poll() while an interrupt is counted.
    [[nodiscard]] int descriptor() const { return m_fd.get(); }

private:
    PpdevPort(os::UniqueFd fd, std::string path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

    [[noreturn]] void fail(const char *operation, int error) const;

    os::UniqueFd m_fd; // released from the port, then closed, as the port goes
    std::string m_path;
    unsigned int m_modes = 0;
    bool m_interrupt = false;
    bool m_dataInput = false;
};

// Maps the errno of a failed open or ioctl to the reason shown to the user.
[[nodiscard]] OpenFailure classifyOpenError(int error);
// The same for the claim, where ENXIO means another driver holds the port.
[[nodiscard]] OpenFailure classifyClaimError(int error);

} // namespace port
