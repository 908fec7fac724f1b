// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One start for bench_startup: builds either the output window's program as the
// entry does (application object, simulated port, both windows) or a bare
// window of the same size, shows it, and once the window is on screen and
// painted prints "shown <peak memory in KiB>" and ends.
//
//   startup_probe velkan|bare
#include "forms/shell.h"
#include "port/port.h"
#include "process_figures.h"
#include "port/simulated_port.h"
#include "toolkit/application.h"
#include "toolkit/termination.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>

namespace {

// Waits for the first expose of a window of the application and reports once
// the event that exposed it, with the painting it starts, has been handled.
class ShownReporter : public QObject {
public:
    ShownReporter() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *window = qobject_cast<QWindow *>(watched);
        if (!m_seen && window && event->type() == QEvent::Expose && window->isExposed()) {
            m_seen = true;
            QTimer::singleShot(0, this, [] {
                std::printf("shown %lld\n", statusKb("VmHWM"));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

int runVelkan(int argc, char **argv)
{
    port::SimulatedPort simulated;
    const port::ScopedBackend installed(simulated);
    toolkit::Application application(argc, argv);
    forms::Shell windows;
    TForm1 &form1 = windows.form1();
    application.setMainWindow(&form1);
    const toolkit::Termination termination(application);
    ShownReporter reporter;
    form1.show();
    return QApplication::exec();
}

int runBare(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(320, 352);
    ShownReporter reporter;
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "velkan") == 0)
        return runVelkan(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "bare") == 0)
        return runBare(argc, argv);
    std::fprintf(stderr, "usage: startup_probe velkan|bare\n");
    return 2;
}
