// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The application object's start with its one-line failure, and the port notice.
#include "start.h"

#include "forms/recording_panel.h"
#include "options.h"
#include "forms/velkan_unit.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/paint/picture_style.h"

#include <QByteArray>
#include <QList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Qt's messages while the application object is built: held back, since where
// the platform fails they explain in many lines what one line says better.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;
std::vector<std::string> startArguments; // the command line before Qt took its options
std::string failedPlatform;
std::optional<std::string> failedDisplay; // the X display xcb could not connect to

// The text between `marker` and the next `end` in `text`; nothing where either
// is missing. A plain search: these messages come while the application
// starts, where compiling a pattern would cost time.
std::optional<QString> textBetween(const QString &text, QLatin1StringView marker, QChar end)
{
    const qsizetype start = text.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + marker.size();
    const qsizetype to = text.indexOf(end, from);
    if (to < 0)
        return std::nullopt;
    return text.mid(from, to - from);
}

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    using namespace Qt::StringLiterals;
    if (const auto name = textBetween(text, "platform plugin \""_L1, u'"'); name && !name->isEmpty())
        failedPlatform = name->toStdString();
    // The display's name runs to the end of its line.
    if (const auto display = textBetween(text + u'\n', "could not connect to display"_L1, u'\n'))
        failedDisplay = display->trimmed().toStdString();
    if (type == QtFatalMsg) {
        // Qt would abort now; no port is open yet, so ending here leaves
        // nothing behind. A wrong command line is told as with a display.
        const Options options = parseOptions(withoutQtOptions(startArguments));
        const bool wrong = options.action == Options::Action::Error;
        std::fprintf(stderr, "%s\n", wrong ? options.error.c_str() : noDisplayLine(failedPlatform, failedDisplay).c_str());
        std::fflush(stderr);
        std::_Exit(wrong ? 2 : 1);
    }
    heldMessages.append({type, QByteArray(context.category ? context.category : ""), text});
}

} // namespace

std::unique_ptr<toolkit::Application> startApplication(int &argc, char **argv)
{
    startArguments = argumentsOf(argc, argv);
    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
    auto application = std::make_unique<toolkit::Application>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage &message : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    // The platform's style, drawing the controls that stay still from pictures.
    toolkit::PictureStyle::install();
    // Desktops match the window to the entry velkan.desktop by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("velkan"));
    return application;
}

std::vector<std::string> argumentsOf(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::string noDisplayLine(const std::string &platform, const std::optional<std::string> &display)
{
    std::string line = "velkan: keine Anzeige für das Fenster";
    if (platform.empty())
        return line + ": Qt kann keine Plattform starten";
    line += ": Qt kann die Plattform " + platform + " nicht starten";
    if (display)
        line += display->empty() ? " (DISPLAY ist nicht gesetzt)"
                                 : " (keine Verbindung zur Anzeige " + *display + ")";
    return line;
}

QString unusablePortsText(const port::PortChoice &choice, const check::Report &fallback)
{
    if (choice.unusable.empty() && !fallback.portHardwareSeen)
        return {};
    QString text = choice.unusable.empty() ? QStringLiteral("Kein Parallelport lässt sich benutzen.")
                                           : QStringLiteral("Kein Parallelport lässt sich benutzen:");
    for (const port::UnusableDevice &device : choice.unusable)
        text += u'\r' + QString::fromStdString(device.device) + QStringLiteral(": ") +
                QString::fromStdString(device.reason);
    if (const std::string findings = check::findingsText(fallback); !findings.empty()) {
        // The box breaks its lines at a carriage return.
        QString lines = QString::fromStdString(findings).trimmed();
        lines.replace(u'\n', u'\r');
        text += QStringLiteral("\r\rDie Prüfung (velkan --check) fand:\r") + lines;
    }
    return text + QStringLiteral("\r\rDas Programm benutzt den simulierten Port.");
}

void announcePort(const port::PortChoice &choice, TForm1 &form, const check::Report &fallback)
{
    form.setPortName(QString::fromStdString(choice.name));
    forms::RecordingPanel::setPortName(QString::fromStdString(choice.name));
    // The box comes once the event loop runs, over the window already shown:
    // the start (0 on the port, the window) is not held up by a box nobody
    // answers yet, and a signal while it is open ends the tool as usual.
    if (const QString text = unusablePortsText(choice, fallback); !text.isEmpty())
        QTimer::singleShot(0, &form, [text] { toolkit::showWarning(toolkit::Application::title(), text); });
}
