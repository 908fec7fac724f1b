#include "toolkit/termination.h"

#include "toolkit/application.h"

#include <QSessionManager>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace toolkit {

namespace {

// The write end of the pipe; the signal handler may touch nothing else.
volatile std::sig_atomic_t g_writeEnd = -1;

extern "C" void onSignal(int number)
{
    // Only an async-signal-safe write here; the main thread does the rest. A
    // full pipe already holds news enough.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

std::array<int, 2> makePipe()
{
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    return ends;
}

} // namespace

Termination::Termination(Application &application)
    : m_application(application), m_pipe(makePipe()), m_notifier(m_pipe[0], QSocketNotifier::Read)
{
    Q_ASSERT(g_writeEnd < 0);
    g_writeEnd = m_pipe[1];
    connect(&m_notifier, &QSocketNotifier::activated, this, &Termination::signalArrived);
    connect(&application, &QGuiApplication::commitDataRequest, this, &Termination::sessionEnding);

    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], &handler, &current) == 0)
            m_previous[i] = current;
    }
}

Termination::~Termination()
{
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (m_previous[i])
            ::sigaction(kSignals[i], &*m_previous[i], nullptr);
    g_writeEnd = -1;
    m_notifier.setEnabled(false);
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void Termination::signalArrived()
{
    // Signals that came close together close the window once.
    std::array<unsigned char, 64> bytes{};
    while (::read(m_pipe[0], bytes.data(), bytes.size()) > 0) {
    }
    m_application.closeMainWindow();
}

void Termination::sessionEnding(QSessionManager &) { m_application.closeMainWindow(); }

} // namespace toolkit
