// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Ending by a signal or with the desktop session: SIGTERM, SIGINT, SIGHUP and
// the session manager's request to save before logging out close the
// application's main window, exactly as its close button does, so its close
// handler clears the port and the program ends with status 0. Once an ending
// has begun (by a signal, the session or a close of the main window), further
// signals change nothing.
#pragma once

#include <QObject>
#include <array>
#include <csignal>
#include <optional>

class QSessionManager;
class QSocketNotifier;

namespace toolkit {

class Application;

inline constexpr std::array kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

// Catches the termination signals from now until the process ends, before
// anything exists that a signal must not leave behind (an open port). A signal
// caught before a Termination exists waits for it. A signal that is ignored at
// start (SIGHUP under nohup) stays ignored. Call it once, first thing in main.
void catchTerminationSignals();

class Termination : public QObject {
    Q_OBJECT

public:
    // Brings caught signals to the main window of `application` (set before).
    // Without catchTerminationSignals it installs the handlers itself and puts
    // the previous ones back when it goes; only one Termination may exist at a time.
    explicit Termination(Application &application);
    ~Termination() override;

    Termination(const Termination &) = delete;
    Termination &operator=(const Termination &) = delete;

    // When a signal has arrived already (before the event loop runs), closes
    // the main window as a signal does later. True once the ending has begun,
    // also by a signal handled while a box was shown before the event loop.
    [[nodiscard]] bool endIfSignalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void signalArrived();
    void sessionEnding(QSessionManager &manager);
    void beginEnding();

    Application &m_application;
    // The signal handler writes one byte to a pipe; the notifier on its read
    // end brings the news to the main thread.
    QSocketNotifier *m_notifier;
    bool m_ending = false;
    std::array<std::optional<struct sigaction>, kTerminationSignals.size()> m_previous;
};

} // namespace toolkit
