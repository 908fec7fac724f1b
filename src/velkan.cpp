// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The program entry: options, the port check or the port backend, then the
// two windows.
#include "capture/capture_command.h"
#include "check/check_report.h"
#include "check/machine_reader.h"
#include "check/port_check.h"
#include "forms/shell.h"
#include "recording/journal/journal.h"
#include "options.h"
#include "port/crash_reset.h"
#include "port/port.h"
#include "port/port_choice.h"
#include "port/tracing_port.h"
#include "standard_streams.h"
#include "start.h"
#include "toolkit/process/application.h"
#include "toolkit/process/termination.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace {

// The C library gives every thread that allocates (Qt's X connection, the
// file dialog's, the desktop bus's) an arena of its own, each reserving 64 MiB
// of address space: the tool's 35 MB in use took 390 MB of it, so that under
// a limit of address space (ulimit -v 400000) opening the save dialog ran out.
// Every handler runs on the main thread, so the other threads share its arena
// and lose nothing by it. A setting of the user's own stays.
void oneMemoryArena()
{
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr)
        ::mallopt(M_ARENA_MAX, 1);
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything opens a file, the X connection or the port: the standard
    // streams, then the signals, so that a signal during start-up ends the tool
    // as a close does, and a crash leaves the port at rest.
    oneMemoryArena();
    prepareStandardStreams();
    toolkit::catchTerminationSignals();
    port::resetPortOnCrash();
    const auto start = port::TracingPort::Clock::now();

    // Help, version and the check need no display; the rest is read once Qt
    // has taken its own options out of argv.
    const Options early = earlyOptions(argumentsOf(argc, argv));
    if (const auto status = answerAtOnce(early))
        return *status;
    if (early.action == Options::Action::Check) {
        const Options options = parseOptions(argumentsOf(argc, argv));
        if (const auto status = answerAtOnce(options))
            return *status;
        const check::MachineReader machine;
        const check::Report report = check::PortCheck(machine).run();
        std::fputs(check::reportText(report).c_str(), stdout);
        return report.status();
    }
    if (early.action == Options::Action::Capture) {
        const Options options = parseOptions(argumentsOf(argc, argv));
        if (const auto status = answerAtOnce(options))
            return *status;
        return capture::runCaptureCommand(options.port, options.capture, stdout, stderr);
    }
    const std::unique_ptr<toolkit::Application> application = startApplication(argc, argv);
    const Options options = parseOptions(argumentsOf(argc, argv));
    if (const auto status = answerAtOnce(options))
        return *status;

    port::PortChoice choice = port::choosePort(options.port);
    std::fprintf(stderr, "%s\n", choice.message.c_str());
    // Where "auto" fell back to the simulated port, the check says why and
    // what mends it, for the warning box.
    check::Report fallback;
    if (options.port == "auto" && choice.kind == port::PortKind::Simulated)
        fallback = check::PortCheck(check::MachineReader()).run();
    if (!choice.backend)
        return 1;
    std::unique_ptr<port::Backend> tracing;
    if (options.trace)
        tracing = std::make_unique<port::TracingPort>(*choice.backend, stdout, start);
    const port::ScopedBackend installed(tracing ? *tracing : *choice.backend);

    forms::Shell windows;
    application->setMainWindow(&windows.form1());
    toolkit::Termination termination(*application);
    announcePort(choice, windows.form1(), fallback);
    if (termination.endIfSignalled())
        return 0;
    windows.form1().show();
    // Recordings an earlier run left unsaved, once the window is up.
    QTimer::singleShot(0, &windows, [&windows] { windows.offerLeftJournals(recording::journalFolder()); });
    return application->exec();
}
