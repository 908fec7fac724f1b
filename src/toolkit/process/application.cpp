// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The application object: title, fonts, icon, default exception handler.
#include "toolkit/process/application.h"

#include "toolkit/exceptions/errors.h"
#include "toolkit/widgets/message_box.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QWidget>
#include <cstdio>
#include <new>

namespace toolkit {

int &Application::beforePlatform(int &argc)
{
    // On X, Qt draws into memory shared with the server and, before each
    // repaint, waits for the server to have read the last one: a round trip
    // and two thread switches per frame, most of what a run's step cost there.
    // A run repaints a few small areas, which are cheaper sent. A setting of
    // the user's own stays.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    return argc;
}

Application::Application(int &argc, char **argv)
    : QApplication(beforePlatform(argc), argv), m_previousHandler(setExceptionHandler(handleException))
{
    // The forms name Windows desktop fonts, which Linux rarely has; faces of
    // about the same width keep every text inside its control.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Bookman Old Style"),
                               {QStringLiteral("URW Bookman"), QStringLiteral("TeX Gyre Bonum"),
                                QStringLiteral("DejaVu Serif")});
    if (const QIcon icon = mainIcon(); !icon.isNull())
        setWindowIcon(icon);
    // The user interface is German, so the texts Qt draws itself are too. Without
    // the translation installed they stay English and the tool works the same.
    if (m_qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
}

Application::~Application() { setExceptionHandler(m_previousHandler); }

QIcon Application::mainIcon()
{
    QIcon icon;
    // The suffix is checked by hand: a name filter would compile a pattern at
    // every start, and with it the pattern library's code.
    const QDir folder(QStringLiteral(":/MAINICON"));
    for (const QFileInfo &picture : folder.entryInfoList(QDir::Files))
        if (picture.suffix() == QLatin1StringView("png"))
            icon.addFile(picture.filePath());
    return icon;
}

void Application::setMainWindow(QWidget *window)
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window)
        window->installEventFilter(this);
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    // The question comes before the main window's own close handler, which
    // clears the port; an answer that keeps the tool open leaves it untouched.
    if (event->type() == QEvent::Close && watched == m_mainWindow && m_endQuestion &&
        !m_endingUnattended && !m_endQuestion()) {
        event->ignore();
        return true;
    }
    return QApplication::eventFilter(watched, event);
}

QWidget *Application::mainWindow() const { return m_mainWindow; }

void Application::closeMainWindow()
{
    m_endingUnattended = true;
    if (m_mainWindow)
        m_mainWindow->close();
    else
        quit();
}

QString Application::titleFor(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.isEmpty())
        return name;
    return name.front() + name.sliced(1).toLower();
}

QString Application::title() { return titleFor(QCoreApplication::applicationFilePath()); }

namespace {

// The text of a shortage of memory, in the tool's language.
constexpr const char *kOutOfMemory = "Nicht genügend Arbeitsspeicher";

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EConvertError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QString::fromUtf8(kOutOfMemory);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

} // namespace

void Application::handleException(const std::exception_ptr &error)
{
    // A shortage of memory shows one box: while it is open, further shortages
    // (a timer's handler failing again on every tick inside the box) go to
    // standard error instead of piling up boxes, each needing memory again.
    static bool showingShortage = false;
    bool shortage = false;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc &) {
            shortage = true;
        } catch (...) {
        }
        QString message = messageOf(error);
        // A message that does not end in a full stop (or an earlier sign) gets one.
        if (!message.isEmpty() && message.back() > u'.')
            message += u'.';
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) {
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            return;
        }
        if (shortage && showingShortage) {
            std::fprintf(stderr, "velkan: %s\n", message.toLocal8Bit().constData());
            return;
        }
        showingShortage = showingShortage || shortage;
        showError(title(), message);
        if (shortage)
            showingShortage = false;
    } catch (...) {
        // Too short of memory for the box or even its text: one line, from
        // memory already there, and the tool goes on.
        if (shortage)
            showingShortage = false;
        std::fprintf(stderr, "velkan: %s\n", kOutOfMemory);
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Every handler the event loop runs ends here at the latest: a handler of
    // the tool's own goes through guarded() already; anything else that throws
    // (memory running short inside Qt's code) becomes the same box instead of
    // ending the process.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

} // namespace toolkit
