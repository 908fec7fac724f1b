// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The built program run as a user runs it from a shell: exit codes and the
// lines on standard error and standard output for the ways it ends at once,
// Qt's own options taken by Qt, and the start without a display.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void endsAtOnce_data();
    void endsAtOnce();
    void runsWithQtOptions_data();
    void runsWithQtOptions();

private:
    // The program's environment: the offscreen platform unless `changes` say
    // otherwise ("NAME=VALUE" sets, "-NAME" removes), and a runtime folder of its own.
    static QProcessEnvironment environment(const QStringList &changes, const QString &runtimeDir);
};

QProcessEnvironment TestCommandLine::environment(const QStringList &changes,
                                                 const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    for (const QString &change : changes) {
        if (change.startsWith(u'-'))
            environment.remove(change.sliced(1));
        else
            environment.insert(change.section(u'=', 0, 0), change.section(u'=', 1));
    }
    return environment;
}

// No platform chosen and no display to open: what a start outside a graphical
// session sees.
static const QStringList kNoDisplay{"-QT_QPA_PLATFORM", "-DISPLAY", "-WAYLAND_DISPLAY"};

void TestCommandLine::endsAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments"); // DIR stands for an empty temporary folder
    QTest::addColumn<QStringList>("changes");   // to the environment
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrLine");    // a pattern for the one line, empty for none
    QTest::addColumn<QString>("stdoutPattern"); // a pattern for all of standard output

    QTest::newRow("missing device")
        << QStringList{"--port=DIR/parport9"} << QStringList{} << 1
        << "^velkan: DIR/parport9: Gerät nicht vorhanden$" << "^$";
    QTest::newRow("missing device, value apart")
        << QStringList{"--port", "DIR/parport9"} << QStringList{} << 1
        << "^velkan: DIR/parport9: Gerät nicht vorhanden$" << "^$";
    QTest::newRow("missing /dev/parport9, traced: nothing written")
        << QStringList{"--port=/dev/parport9", "--trace"} << QStringList{} << 1
        << "^velkan: /dev/parport9: Gerät nicht vorhanden$" << "^$";
    QTest::newRow("/dev/null is no parallel port")
        << QStringList{"--port=/dev/null", "--trace"} << QStringList{} << 1
        << "^velkan: /dev/null: kein Parallelport$" << "^$";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QStringList{} << 2
                                    << "^velkan: .*'--bogus'.*$" << "^$";
    QTest::newRow("unknown option after Qt's")
        << QStringList{"-style", "Fusion", "-reverse", "--bogus"} << QStringList{} << 2
        << "^velkan: .*'--bogus'.*$" << "^$";
    QTest::newRow("unknown port setting") << QStringList{"--port=bogus"} << QStringList{} << 2
                                          << "^velkan: .*'bogus'.*$" << "^$";
    QTest::newRow("unknown port setting apart") << QStringList{"--port", "bogus"} << QStringList{}
                                                << 2 << "^velkan: .*'bogus'.*$" << "^$";
    QTest::newRow("--platform=offscreen: Qt wants the value apart")
        << QStringList{"--platform=offscreen", "--port=sim"} << QStringList{} << 2
        << "^velkan: .*'--platform=offscreen'.*-platform offscreen.*$" << "^$";
    QTest::newRow("--help") << QStringList{"--help"} << QStringList{} << 0 << ""
                            << "^Aufruf: velkan .*--port=sim.*--trace.*--version.*\\n$";
    QTest::newRow("-h without a display") << QStringList{"-h"} << kNoDisplay << 0 << ""
                                          << "^Aufruf: velkan .*\\n$";
    QTest::newRow("--check with a mistyped option")
        << QStringList{"--check", "--bogus"} << kNoDisplay << 2 << "^velkan: .*'--bogus'.*$" << "^$";
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{} << 0 << ""
                               << "^velkan \\d+\\.\\d+\\.\\d+\\n$";
    QTest::newRow("--version without a display")
        << QStringList{"--version"} << kNoDisplay << 0 << "" << "^velkan \\d+\\.\\d+\\.\\d+\\n$";

    // A wrong command line is status 2 with its line, a display or not.
    QTest::newRow("unknown option without a display")
        << QStringList{"--bogus"} << kNoDisplay << 2 << "^velkan: .*'--bogus'.*$" << "^$";
    QTest::newRow("unknown option after Qt's, without a display")
        << QStringList{"-style", "Fusion", "-display", ":987", "-reverse", "--bogus"} << kNoDisplay << 2
        << "^velkan: .*'--bogus'.*$" << "^$";
    QTest::newRow("unknown port setting without a display")
        << QStringList{"--port", "bogus", "--trace"} << kNoDisplay << 2 << "^velkan: .*'bogus'.*$" << "^$";
    QTest::newRow("an argument of no option without a display")
        << QStringList{"--port=sim", "sim"} << kNoDisplay << 2 << "^velkan: unerwartetes Argument 'sim'.*$" << "^$";
    QTest::newRow("--platform=offscreen without a display: Qt wants the value apart")
        << QStringList{"--platform=offscreen", "--port=sim"} << kNoDisplay << 2
        << "^velkan: .*'--platform=offscreen'.*-platform offscreen.*$" << "^$";

    // Without a display: one line and status 1 instead of Qt's abort, and no
    // port opened (a traced start would show its writes).
    QTest::newRow("no display")
        << QStringList{"--port=sim", "--trace"} << kNoDisplay << 1
        << "^velkan: keine Anzeige für das Fenster: Qt kann die Plattform xcb nicht starten "
           "\\(DISPLAY ist nicht gesetzt\\)$"
        << "^$";
    // xcb takes -display (and -name, -title, -geometry) itself; the display
    // named is the one it could not reach.
    QTest::newRow("-display names a display that is not there")
        << QStringList{"-platform", "xcb", "-display", ":987", "-name", "n", "-title", "t",
                       "-geometry", "10x10", "--port=sim"}
        << kNoDisplay << 1
        << "^velkan: keine Anzeige für das Fenster: Qt kann die Plattform xcb nicht starten "
           "\\(keine Verbindung zur Anzeige :987\\)$"
        << "^$";
    QTest::newRow("an unknown platform")
        << QStringList{"-platform", "nosuchplatform", "--port=sim"} << kNoDisplay << 1
        << "^velkan: keine Anzeige für das Fenster: Qt kann die Plattform nosuchplatform nicht "
           "starten$"
        << "^$";
}

void TestCommandLine::endsAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, changes);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrLine);
    QFETCH(QString, stdoutPattern);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("DIR"), dir.path());
    stderrLine.replace(QStringLiteral("DIR"), QRegularExpression::escape(dir.path()));

    QProcess program;
    program.setProcessEnvironment(environment(changes, dir.path()));
    program.start(QStringLiteral(VELKAN_BINARY), arguments);
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(1000);
        QFAIL("the program did not end by itself; it should not have opened a window");
    }

    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    const QString seen = QStringLiteral("stdout: [%1] stderr: [%2]").arg(out, err);
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(seen));
    QVERIFY2(program.exitCode() == exitCode, qPrintable(seen));

    if (stderrLine.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(seen));
    } else {
        QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable(seen));
        QVERIFY2(QRegularExpression(stderrLine).match(err.chopped(1)).hasMatch(), qPrintable(seen));
    }
    const QRegularExpression outForm(stdoutPattern,
                                     QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(outForm.match(out).hasMatch(), qPrintable(seen));
}

void TestCommandLine::runsWithQtOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("changes");

    // Without a display only -platform offscreen lets the window open at all.
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen", "--port=sim"}
                                         << kNoDisplay;
    QTest::newRow("--platform offscreen") << QStringList{"--port=sim", "--platform", "offscreen"}
                                          << kNoDisplay;
    QTest::newRow("-style, -stylesheet, -reverse")
        << QStringList{"-style", "Fusion", "--port", "sim", "-stylesheet", "/dev/null", "-reverse"}
        << QStringList{};
    QTest::newRow("-qwindowtitle, -qwindowgeometry")
        << QStringList{"-qwindowtitle", "Titel", "-qwindowgeometry", "400x400+10+10", "--port=sim"}
        << QStringList{};
    QTest::newRow("-style=Fusion") << QStringList{"-style=Fusion", "--port=sim"} << QStringList{};
}

// The program starts its window and ends at SIGTERM as usual; standard error
// has the port's line, no refusal.
void TestCommandLine::runsWithQtOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, changes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess program;
    program.setProcessEnvironment(environment(changes, dir.path()));
    program.start(QStringLiteral(VELKAN_BINARY), arguments << QStringLiteral("--trace"));
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    // The window's creation writes 0 and reads the status back; the signal
    // handler is in place right after.
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("PortIn 888 0") ||
                                 program.state() == QProcess::NotRunning,
                             10000);
    QTest::qWait(1000);
    const bool running = program.state() == QProcess::Running;
    if (running)
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(1000);
        QFAIL("the program did not end at SIGTERM");
    }

    const QString err = QString::fromUtf8(program.readAllStandardError());
    const QString seen = QStringLiteral("stdout: [%1] stderr: [%2]")
                             .arg(QString::fromUtf8(out + program.readAllStandardOutput()), err);
    QVERIFY2(running, qPrintable(seen));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             qPrintable(seen));
    // Qt's own notes may follow (the offscreen platform has some); the tool's
    // lines are the port's only.
    QStringList own = err.split(u'\n').filter(QRegularExpression(QStringLiteral("^velkan: ")));
    QVERIFY2(own == QStringList{QStringLiteral("velkan: Port: simuliert")}, qPrintable(seen));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
