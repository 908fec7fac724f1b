// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The interface every port backend implements, and the error a backend raises
// when the hardware refuses a read or a write.
//
// Besides the three registers, a backend may be able to turn its data lines
// around (a bidirectional port) and may have an interrupt line that the ACK
// pin raises. The defaults are those of a port that can do neither.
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

    // Puts a value on the data register (888) or the control register (890).
    // The value arrives unchanged; a register backend keeps its low 8 bits, as
    // an 8-bit latch does. A control write changes the four line bits only.
    virtual void out(int port, std::int32_t value) = 0;
    // Reads the data register (888), the status register (889) or the control
    // register (890). While the data lines are inputs, 888 reads the lines.
    [[nodiscard]] virtual std::uint8_t in(int port) = 0;

    // Puts the port at rest (0 on the data register) from the handler of a
    // crash's signal, where the process may be in any state: only
    // async-signal-safe calls (an ioctl, a write) on what the backend prepared
    // before (its descriptor), no allocation, no lock, no exception. Every
    // register the tool drives is set to its resting value here.
    virtual void resetFromSignal() noexcept = 0;

    // Whether the data lines can be turned to inputs.
    [[nodiscard]] virtual bool canReadData() const { return false; }
    // Turns the data lines to inputs (the port stops driving them) or back to
    // outputs, which drives the latched value at once. A port that cannot
    // turn them raises PortError for `input`.
    virtual void setDataInput(bool input);
    [[nodiscard]] virtual bool dataInput() const { return false; }

    // Whether the port has an interrupt line, which the ACK pin's rising edge raises.
    [[nodiscard]] virtual bool hasInterrupt() const { return false; }
    // The interrupts counted since the last call; the count starts again at 0.
    [[nodiscard]] virtual int takeInterrupts() { return 0; }
};

} // namespace port
