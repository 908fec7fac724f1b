// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One start of the output window's program for bench_startup: builds it as the
// entry does (application object, simulated port, both windows), shows it, and
// once the window is on screen and painted prints "shown <peak memory in KiB>"
// and ends. bare_probe does the same for a bare window.
#include "shown_reporter.h"

#include "forms/shell.h"
#include "port/port.h"
#include "port/simulated_port.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/process/termination.h"

#include <QApplication>

int main(int argc, char **argv)
{
    port::SimulatedPort simulated;
    const port::ScopedBackend installed(simulated);
    toolkit::Application application(argc, argv);
    toolkit::PictureStyle::install();
    forms::Shell windows;
    TForm1 &form1 = windows.form1();
    application.setMainWindow(&form1);
    const toolkit::Termination termination(application);
    ShownReporter reporter;
    form1.show();
    return QApplication::exec();
}
