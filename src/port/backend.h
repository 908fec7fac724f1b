// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The interface every port backend implements, and the error a backend raises
// when the hardware refuses a read or a write.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace port {

// I/O address of the first parallel port's data register; the only port the tool drives.
inline constexpr int kDataRegister = 888;

// A read or write that the hardware refused. Its text is shown to the user as it stands.
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Backend {
public:
    Backend() = default;
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;
    virtual ~Backend() = default;

    // Puts a value on the data register. The value arrives unchanged; a register
    // backend keeps its low 8 bits, as an 8-bit latch does.
    virtual void out(int port, std::int32_t value) = 0;
    // Reads the data register back (888) or the status register (889).
    [[nodiscard]] virtual std::uint8_t in(int port) = 0;

    // Puts the port at rest (0 on the data register) from the handler of a
    // crash's signal, where the process may be in any state: only
    // async-signal-safe calls (an ioctl, a write) on what the backend prepared
    // before (its descriptor), no allocation, no lock, no exception. Every
    // register the tool drives is set to its resting value here.
    virtual void resetFromSignal() noexcept = 0;
};

} // namespace port
