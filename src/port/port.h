// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// PortOut and PortIn, the tool's only contact with the parallel port, and the
// choice of the backend behind them (made once at start by the entry; tests swap it).
#pragma once

#include "port/backend.h"

#include <cstdint>

void PortOut(int port, std::int32_t value);
[[nodiscard]] std::uint8_t PortIn(int port);

namespace port {

// Installs the backend behind PortOut/PortIn; nullptr restores the built-in
// simulated register. The backend is not owned and must outlive its use.
// Returns the backend that was installed before. A backend still installed
// when the process exits gets a last write of 0 (clearForExit).
Backend *install(Backend *backend);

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
