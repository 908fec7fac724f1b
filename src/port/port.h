// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// PortOut and PortIn, the tool's only contact with the parallel port, and the
// choice of the backend behind them (made once at start by the entry; tests swap it).
#pragma once

#include "port/backend.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

void PortOut(int port, std::int32_t value);
[[nodiscard]] std::uint8_t PortIn(int port);

namespace port {

// Installs the backend behind PortOut/PortIn; nullptr restores the built-in
// simulated register. The backend is not owned and must outlive its use.
// Returns the backend that was installed before. A backend still installed
// when the process exits gets a last write of 0 and its lines are restored
// (clearForExit).
Backend *install(Backend *backend);
// The backend PortOut and PortIn reach now: the installed one, or the
// built-in simulated register.
[[nodiscard]] Backend &installedBackend();

// Whatever ends the process through a normal exit while a backend is installed
// (the display gone, a library calling exit), the data lines go off on the way,
// from an exit handler: the windows' close, which clears the port otherwise,
// does not run then. Another exit handler that has work to do (a file to
// save) calls it first, so the port does not wait for that work. It writes
// once; later calls do nothing.
void clearForExit();

// Puts the installed backend's port at rest from a signal handler; see
// Backend::resetFromSignal. Without a backend installed it does nothing.
void resetFromSignal() noexcept;


// The installed backend's data direction and interrupts (see Backend).
[[nodiscard]] bool canReadData();
void setDataInput(bool input);
[[nodiscard]] bool dataInput();
[[nodiscard]] bool hasInterrupt();
[[nodiscard]] int takeInterrupts();

// The byte last put on the data register through PortOut, as the port's
// latch holds it (its low 8 bits); 0 before any.
[[nodiscard]] std::uint8_t dataLatch();

// Told of every write that reached the data register through PortOut: the
// byte the latch holds now and the moment the backend's write returned, taken
// there so that its time is exact whatever the caller does after. For those
// that keep the output's history (a recording); the port layer knows nothing
// of them. Called on the thread that wrote, which is the windows' thread.
using DataWriteClock = std::chrono::steady_clock;
using DataWriteObserver = std::function<void(std::uint8_t value, DataWriteClock::time_point at)>;

// Keeps an observer of the data register's writes for its own lifetime.
// Without one, a write costs no reading of the clock.
class DataWriteWatch {
public:
    explicit DataWriteWatch(DataWriteObserver observer);
    DataWriteWatch(const DataWriteWatch &) = delete;
    DataWriteWatch &operator=(const DataWriteWatch &) = delete;
    ~DataWriteWatch();

    void notify(std::uint8_t value, DataWriteClock::time_point at) const { m_observer(value, at); }

private:
    DataWriteObserver m_observer;
};

// Reads the control register of the installed backend as the tool finds it
// (right after the claim) and keeps it for restoreLines(); returns it.
std::uint8_t keepFoundControl();
// The control register as the tool found it at start, if it was read.
[[nodiscard]] std::optional<std::uint8_t> foundControl();
// Puts a value on the control register, as PortOut(890, value) does, and
// notes it, so that restoreLines() knows whether the lines were changed.
void writeControl(std::uint8_t value);
// Leaves the port's lines as the tool found them, the data register aside:
// the data lines outputs again and the control lines as kept by
// keepFoundControl() where writeControl() changed them. Every ending calls it
// after putting 0 on the data register; a port left as found sees no call.
void restoreLines();

// Installs a backend for the lifetime of this object, then restores the previous one.
class ScopedBackend {
public:
    explicit ScopedBackend(Backend &backend) : m_previous(install(&backend)) {}
    ScopedBackend(const ScopedBackend &) = delete;
    ScopedBackend &operator=(const ScopedBackend &) = delete;
    ~ScopedBackend() { install(m_previous); }

private:
    Backend *m_previous;
};

} // namespace port
