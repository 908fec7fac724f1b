// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Dispatch of PortOut/PortIn to the installed backend.
#include "port/port.h"

#include "port/control_lines.h"
#include "port/simulated_port.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

namespace {

// A function-local static, so it is built on first use; it serves PortOut and PortIn whenever
// nothing is installed.
port::Backend &fallback()
{
    static port::SimulatedPort simulated;
    return simulated;
}

// Read by a crash's signal handler too, on whatever thread crashed.
std::atomic<port::Backend *> installed = nullptr;
// Lock-free, so the crash handler's load makes no lock call and stays async-signal-safe.
static_assert(std::atomic<port::Backend *>::is_always_lock_free);
// The control values restoreLines compares. Each install clears them, so a new backend never
// restores another's lines.
std::optional<std::uint8_t> found;
std::optional<std::uint8_t> written;
std::uint8_t latched = 0;

// The watches of the data register's writes, in the order they began.
std::vector<const port::DataWriteWatch *> &watches()
{
    static std::vector<const port::DataWriteWatch *> list;
    return list;
}

port::Backend &current()
{
    port::Backend *backend = installed.load(std::memory_order_relaxed);
    return backend ? *backend : fallback();
}

// The atexit handler needs C linkage.
extern "C" void clearInstalledAtExit() { port::clearForExit(); }

} // namespace

void PortOut(int port, std::int32_t value)
{
    current().out(port, value);
    // Only data register writes reach the latch and the watches. A control write through PortOut
    // is not noted in `written`.
    if (port != port::kDataRegister)
        return;
    // A value of 0x1FF is kept as 0xFF, as the 8-bit latch holds it.
    latched = static_cast<std::uint8_t>(value & 0xFF);
    if (watches().empty())
        return;
    // Read once, after the backend's write has returned, and given to every watch alike.
    const auto at = port::DataWriteClock::now();
    for (const port::DataWriteWatch *watch : watches())
        watch->notify(latched, at);
}

std::uint8_t PortIn(int port) { return current().in(port); }

namespace port {

void Backend::setDataInput(bool input)
{
    if (input)
        throw PortError("Der Port kann die Datenleitungen nicht als Eingänge schalten");
}

Backend &installedBackend() { return current(); }

Backend *install(Backend *backend)
{
    // The exit handler is registered on the first install only, through the static's one-time
    // initialisation.
    [[maybe_unused]] static const bool guarded = std::atexit(clearInstalledAtExit) == 0;
    found.reset();
    written.reset();
    // Returns the previous backend, which ScopedBackend puts back.
    return installed.exchange(backend);
}

void clearForExit()
{
    // `cleared` is set only once a backend is present, so a call made before any install does not
    // use up the one write.
    static bool cleared = false;
    port::Backend *backend = installed.load();
    if (cleared || backend == nullptr)
        return;
    cleared = true;
    try {
        // Each step has its own try, so a refused data write still lets the lines be restored, and
        // nothing escapes the exit handler.
        backend->out(kDataRegister, 0);
    } catch (...) {
        // A port that refuses the write now has nothing more to be told.
    }
    try {
        restoreLines();
    } catch (...) {
    }
}

void resetFromSignal() noexcept
{
    // Nothing more than an atomic load and the backend's noexcept reset runs here.
    if (Backend *backend = installed.load())
        backend->resetFromSignal();
}

bool canReadData() { return current().canReadData(); }
void setDataInput(bool input) { current().setDataInput(input); }
bool dataInput() { return current().dataInput(); }
bool hasInterrupt() { return current().hasInterrupt(); }
int takeInterrupts() { return current().takeInterrupts(); }

std::uint8_t dataLatch() { return latched; }

DataWriteWatch::DataWriteWatch(DataWriteObserver observer) : m_observer(std::move(observer))
{
    // The list holds only the pointer, so the watch must not move; copying is deleted.
    watches().push_back(this);
}

DataWriteWatch::~DataWriteWatch() { std::erase(watches(), this); }

std::uint8_t keepFoundControl()
{
    const std::uint8_t control = current().in(kControlRegister);
    found = control;
    return control;
}

std::optional<std::uint8_t> foundControl() { return found; }

void writeControl(std::uint8_t value)
{
    written = value;
    current().out(kControlRegister, value);
}

void restoreLines()
{
    Backend &backend = current();
    // Both steps are tried; the first fault is passed on.
    std::exception_ptr fault;
    // The direction is turned back only if it is input now. A PortError is kept so the control
    // step still runs; any other exception leaves at once.
    if (backend.dataInput()) {
        try {
            backend.setDataInput(false);
        } catch (const PortError &) {
            fault = std::current_exception();
        }
    }
    // The control register is rewritten only when both values are known and their line bits
    // differ: found 0x04 and written 0x05 differ, so 0x04 goes out, and `written` becomes 0x04.
    if (found && written && (*written & kControlLineMask) != (*found & kControlLineMask))
        writeControl(*found);
    if (fault)
        std::rethrow_exception(fault);
}

} // namespace port
