// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A program for the tests alone, never installed: it catches the crash signals
// as the tool does, puts 165 on a port (the simulated register, or the ppdev
// device given), traced to standard output, and then crashes in the way asked,
// so a test can see what the crash leaves on the port.
// Usage: crash_probe CAUSE [DEVICE]
#include "port/crash_reset.h"
#include "port/port.h"
#include "port/ppdev_port.h"
#include "port/simulated_port.h"
#include "port/tracing_port.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// The faults are made on purpose: a sanitizer build must not catch them first.
#define VELKAN_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

volatile int g_zero = 0;
volatile int g_dividend = 7;
int *volatile g_nowhere = nullptr;

VELKAN_UNCHECKED void badAccess() { *g_nowhere = 1; }

// A mapping of an empty file: touching it is a bus error.
VELKAN_UNCHECKED void busError()
{
    char name[] = "/tmp/crash_probe_XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    auto *page = static_cast<volatile char *>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (page != MAP_FAILED)
        (void)page[0];
}

// Both read at run time, so the division is made and traps.
VELKAN_UNCHECKED int divide() { return g_dividend / g_zero; }

// Each frame keeps a page, so the stack runs out soon.
VELKAN_UNCHECKED int overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (g_zero != 0)
        return frame[0];
    return overflow(depth + 1) + frame[0];
}

// Nothing catches it: std::terminate.
void throwUncaught() { throw std::runtime_error("uncaught"); }

bool crash(std::string_view cause)
{
    if (cause == "segv")
        badAccess();
    else if (cause == "bus")
        busError();
    else if (cause == "fpe")
        std::printf("%d\n", divide());
    else if (cause == "ill")
        __builtin_trap();
    else if (cause == "abort")
        std::abort();
    else if (cause == "trap") // as GLib's fatal errors end (g_error)
        ::raise(SIGTRAP);
    else if (cause == "terminate")
        throwUncaught();
    else if (cause == "stack")
        std::printf("%d\n", overflow(0));
    else if (cause == "thread")
        std::thread(badAccess).join();
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: crash_probe CAUSE [DEVICE]\n");
        return 2;
    }
    port::resetPortOnCrash();
    std::unique_ptr<port::Backend> device;
    if (argc == 3) {
        auto opened = port::PpdevPort::open(argv[2]);
        if (!opened.port) {
            std::fprintf(stderr, "crash_probe: %s does not open (errno %d)\n", argv[2], opened.error);
            return 2;
        }
        device = std::move(opened.port);
    } else {
        device = std::make_unique<port::SimulatedPort>();
    }
    port::TracingPort tracing(*device, stdout, port::TracingPort::Clock::now());
    const port::ScopedBackend installed(tracing);
    PortOut(port::kDataRegister, 165);
    if (PortIn(port::kDataRegister) != 165)
        return 2;
    if (!crash(argv[1])) {
        std::fprintf(stderr, "crash_probe: no such cause: %s\n", argv[1]);
        return 2;
    }
    std::fprintf(stderr, "crash_probe: still alive after %s\n", argv[1]);
    return 3;
}
