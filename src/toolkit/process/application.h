// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The application object: the title the tool shows for itself, the default
// exception handler that every event from the event loop ends in, the icon from
// the resource MAINICON, Qt's own texts in German, and the main window whose
// closing ends the program.
#pragma once

#include "toolkit/exceptions/event.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTranslator>
#include <exception>
#include <functional>

namespace toolkit {

class Application : public QApplication {
    Q_OBJECT

public:
    // Takes the icon of every window from the resource MAINICON, when the
    // program has one, and Qt's own texts (context menus, standard buttons)
    // from its German translation, whatever the system's language.
    // Registers handleException as the default exception handler of guarded().
    Application(int &argc, char **argv);
    ~Application() override;

    // The executable's file name without its folder, cut at its first dot,
    // every character after the first in lower case.
    [[nodiscard]] static QString titleFor(const QString &executablePath);

    // The title of the running program; captions the error boxes.
    [[nodiscard]] static QString title();

    // Shows the error's text in a modal box with the error icon and one OK
    // button, under the title; the tool goes on afterwards. A shortage of
    // memory reads "Nicht genügend Arbeitsspeicher". While its box is open,
    // or where no box can be made, the text goes to standard error. Throws nothing.
    static void handleException(const std::exception_ptr &error);

    // Delivers the event; an exception from its handler goes to handleException.
    bool notify(QObject *receiver, QEvent *event) override;

    // The pictures of the resource MAINICON, one per size; null without it.
    [[nodiscard]] static QIcon mainIcon();

    // The window whose close handler ends the program.
    void setMainWindow(QWidget *window);
    [[nodiscard]] QWidget *mainWindow() const;

    // Closes the main window as its close button does, so that its close
    // handler runs; without a main window, just ends the event loop. This is
    // the end without a user (a signal, the end of the session): from then on
    // endingUnattended() is true, and the windows ask no questions.
    void closeMainWindow();
    [[nodiscard]] bool endingUnattended() const { return m_endingUnattended; }

    // Asked before the main window closes by the user's hand; returning false
    // keeps it open. Set by a window that holds something the user may want to
    // keep; an empty function asks nothing.
    void setEndQuestion(std::function<bool()> question) { m_endQuestion = std::move(question); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Settings for the platform plugin, which QApplication's constructor starts.
    static int &beforePlatform(int &argc);

    QTranslator m_qtTexts;
    QPointer<QWidget> m_mainWindow;
    std::function<bool()> m_endQuestion;
    bool m_endingUnattended = false;
    ExceptionHandler m_previousHandler = nullptr;
};

} // namespace toolkit
