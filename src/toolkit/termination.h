// Ending by a signal or with the desktop session: SIGTERM, SIGINT, SIGHUP and
// the session manager's request to save before logging out close the
// application's main window, exactly as its close button does, so its close
// handler clears the port and the program ends with status 0.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <optional>

class QSessionManager;

namespace toolkit {

class Application;

class Termination : public QObject {
    Q_OBJECT

public:
    static constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

    // Installs the handlers; only one Termination may exist at a time. A signal
    // that is ignored at start (SIGHUP under nohup) stays ignored.
    explicit Termination(Application &application);
    // Puts the previous handlers back.
    ~Termination() override;

    Termination(const Termination &) = delete;
    Termination &operator=(const Termination &) = delete;

private:
    void signalArrived();
    void sessionEnding(QSessionManager &manager);

    Application &m_application;
    // The signal handler writes one byte to the write end; the notifier on
    // the read end brings the news to the main thread.
    std::array<int, 2> m_pipe; // read end, write end
    QSocketNotifier m_notifier;
    std::array<std::optional<struct sigaction>, kSignals.size()> m_previous;
};

} // namespace toolkit
