// The built program run as a user runs it from a shell: exit codes and the
// lines on standard error and standard output for the ways it ends at once.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void endsAtOnce_data();
    void endsAtOnce();
};

void TestCommandLine::endsAtOnce_data()
{
    // DIR is replaced before the run, so "DIR/parport9" names a path that surely does not exist.
    QTest::addColumn<QStringList>("arguments"); // DIR stands for an empty temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrLine");    // a pattern for the one line, empty for none
    QTest::addColumn<QString>("stdoutPattern"); // a pattern for all of standard output

    QTest::newRow("missing device")
        << QStringList{"--port=DIR/parport9"} << 1
        << "^velkan: DIR/parport9: Gerät nicht vorhanden$" << "^$";
    QTest::newRow("missing /dev/parport9, traced: nothing written")
        << QStringList{"--port=/dev/parport9", "--trace"} << 1
        << "^velkan: /dev/parport9: Gerät nicht vorhanden$" << "^$";
    // /dev/null exists, so this row reaches the check that the device is a parallel port rather
    // than failing on a missing file.
    QTest::newRow("/dev/null is no parallel port")
        << QStringList{"--port=/dev/null", "--trace"} << 1
        << "^velkan: /dev/null: kein Parallelport$" << "^$";
    // These rows expect exit code 2 for an unknown argument, while the device rows above expect 1.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "^velkan: .*'--bogus'.*$"
                                    << "^$";
    QTest::newRow("unknown port setting") << QStringList{"--port=bogus"} << 2
                                          << "^velkan: .*'bogus'.*$" << "^$";
    // An empty stderrLine makes the test demand that standard error stays empty.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << ""
                            << "^Aufruf: velkan .*--port=sim.*--trace.*--version.*\\n$";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << ""
                               << "^velkan \\d+\\.\\d+\\.\\d+\\n$";
}

void TestCommandLine::endsAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrLine);
    QFETCH(QString, stdoutPattern);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("DIR"), dir.path());
    // The path is regex-escaped in the pattern, so characters such as '.' in it match only
    // themselves, while the arguments get the raw path.
    stderrLine.replace(QStringLiteral("DIR"), QRegularExpression::escape(dir.path()));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display, which these runs need
    // because they end before any window.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELKAN_BINARY), arguments);
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    // Killing and reaping a program that hangs keeps it from outliving the test before the failure
    // is reported.
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(1000);
        QFAIL("the program did not end by itself; it should not have opened a window");
    }

    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Both streams go into every failure message below, so a mismatch shows what the program
    // actually printed.
    const QString seen = QStringLiteral("stdout: [%1] stderr: [%2]").arg(out, err);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode, qPrintable(seen));

    if (stderrLine.isEmpty()) {
        QVERIFY2(err.isEmpty(), qPrintable(seen));
    } else {
        // Exactly one newline, and it at the end, means standard error holds one line.
        QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable(seen));
        // chopped(1) drops that newline so the pattern's ^ and $ anchor on the line's own text.
        QVERIFY2(QRegularExpression(stderrLine).match(err.chopped(1)).hasMatch(), qPrintable(seen));
    }
    // DotMatchesEverythingOption lets ".*" in the --help pattern span several lines; "^$" still
    // demands empty output.
    const QRegularExpression outForm(stdoutPattern,
                                     QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(outForm.match(out).hasMatch(), qPrintable(seen));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
