// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The signal handlers, the pipe that brings their news to the main thread, and the ending rules.
#include "toolkit/process/termination.h"

#include "toolkit/process/application.h"

#include <QEvent>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace toolkit {

namespace {

// The pipe from the signal handler to the main thread. It is made once and
// never closed: the handlers may stay installed until the process has ended,
// and a closed descriptor's number could by then belong to something else.
struct SignalPipe {
    int readEnd = -1;
    int writeEnd = -1;
};

const SignalPipe &signalPipe()
{
    static const SignalPipe pipe = [] {
        std::array<int, 2> ends{-1, -1};
        if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
        return SignalPipe{ends[0], ends[1]};
    }();
    return pipe;
}

// The write end for the handler, which may touch nothing else.
volatile std::sig_atomic_t g_writeEnd = -1;
bool g_caughtForProcess = false;

extern "C" void onSignal(int number)
{
    // Only an async-signal-safe write here; the main thread does the rest. A
    // full pipe already holds news enough.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

// Installs the handler for every signal not ignored; returns the dispositions
// it replaced.
std::array<std::optional<struct sigaction>, kTerminationSignals.size()> installHandlers()
{
    g_writeEnd = signalPipe().writeEnd;
    std::array<std::optional<struct sigaction>, kTerminationSignals.size()> previous;
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kTerminationSignals[i], nullptr, &current) != 0 ||
            current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        if (::sigaction(kTerminationSignals[i], &handler, &current) == 0)
            previous[i] = current;
    }
    return previous;
}

// Empties the pipe; true when it held a signal.
bool takeSignals()
{
    bool any = false;
    std::array<unsigned char, 64> bytes{};
    while (::read(signalPipe().readEnd, bytes.data(), bytes.size()) > 0)
        any = true;
    return any;
}

} // namespace

void catchTerminationSignals()
{
    if (g_caughtForProcess)
        return;
    installHandlers();
    g_caughtForProcess = true;
}

Termination::Termination(Application &application)
    : m_application(application),
      m_notifier(new QSocketNotifier(signalPipe().readEnd, QSocketNotifier::Read, this))
{
    if (!g_caughtForProcess) {
        Q_ASSERT(g_writeEnd < 0);
        m_previous = installHandlers();
    }
    connect(m_notifier, &QSocketNotifier::activated, this, &Termination::signalArrived);
    connect(&application, &QGuiApplication::commitDataRequest, this, &Termination::sessionEnding);
    if (QWidget *window = application.mainWindow())
        window->installEventFilter(this);
}

Termination::~Termination()
{
    m_notifier->setEnabled(false);
    if (g_caughtForProcess)
        return;
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i)
        if (m_previous[i])
            ::sigaction(kTerminationSignals[i], &*m_previous[i], nullptr);
    g_writeEnd = -1;
}

bool Termination::endIfSignalled()
{
    if (takeSignals())
        beginEnding();
    return m_ending;
}

bool Termination::eventFilter(QObject *watched, QEvent *event)
{
    // A close of the main window ends the program: a signal after it has nothing left to do.
    if (event->type() == QEvent::Close && watched == m_application.mainWindow())
        m_ending = true;
    return QObject::eventFilter(watched, event);
}

void Termination::signalArrived()
{
    // Signals that came close together close the window once.
    if (takeSignals())
        beginEnding();
}

void Termination::sessionEnding(QSessionManager &) { beginEnding(); }

void Termination::beginEnding()
{
    if (m_ending)
        return;
    m_ending = true;
    m_application.closeMainWindow();
}

} // namespace toolkit
