// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// velkan --capture run as a user runs it, without a display: its exit
// status for each kind of outcome, its one line of summary or failure, and
// no file at all where it fails.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Each row runs the program once with its arguments; the expected exit status groups the outcomes:
// 0 for a capture written, 2 for an option refused, 1 for a port or output folder that cannot be
// opened, 3 for a trigger that never comes.
class TestCaptureCommand : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "-" adds no --output option at all (see the check before the arguments are completed);
        // any other name is joined to the temporary folder's path.
        QTest::addColumn<QString>("file");  // in the test's folder; "-" for none
        QTest::addColumn<int>("status");
        // Looked for on standard output when the status is 0, else on standard error, as a
        // substring rather than the whole line.
        QTest::addColumn<QString>("says");  // part of standard output (0) or standard error
        const QString g = QStringLiteral("--port=generator");
        // The three successful rows each write a different file kind, chosen by the file's
        // extension; the rows after them need the generator port.
        QTest::newRow(".vcd of the generator") << QStringList{"--capture=20ms", g} << "a.vcd" << 0 << "Abtastungen/s";
        QTest::newRow(".sr with a trigger") << QStringList{"--capture=5ms", g, "--trigger=pin10:rise", "--pretrigger=50"}
                                            << "a.sr" << 0 << "Flanken";
        QTest::newRow(".csv of the status lines") << QStringList{"--capture=2ms", g, "--lines=status"} << "a.csv" << 0
                                                  << "erfasst";
        QTest::newRow("pattern trigger") << QStringList{"--capture=2ms", g, "--trigger=pin10=1,pin15=0"} << "p.vcd" << 0
                                         << "erfasst";
        // The rows with status 2 each break one rule of the options; the expected word is the part
        // of the message that names that rule.
        QTest::newRow("no --output") << QStringList{"--capture=1ms", g} << "-" << 2 << "--output";
        QTest::newRow("duration without unit") << QStringList{"--capture=10", g} << "a.vcd" << 2 << "Dauer";
        QTest::newRow("duration over 60 s") << QStringList{"--capture=61s", g} << "a.vcd" << 2 << "60s";
        QTest::newRow("unknown file kind") << QStringList{"--capture=1ms", g} << "a.txt" << 2 << "Dateiart";
        QTest::newRow("trigger on no input pin") << QStringList{"--capture=1ms", g, "--trigger=pin14:rise"} << "a.vcd"
                                                 << 2 << "Pin";
        QTest::newRow("unknown edge") << QStringList{"--capture=1ms", g, "--trigger=pin10:up"} << "a.vcd" << 2
                                      << "Flanke";
        QTest::newRow("pretrigger over 100") << QStringList{"--capture=1ms", g, "--pretrigger=101"} << "a.vcd" << 2
                                             << "--pretrigger";
        QTest::newRow("unknown lines") << QStringList{"--capture=1ms", g, "--lines=control"} << "a.vcd" << 2
                                       << "Leitungen";
        QTest::newRow("data pin trigger, status lines only")
            << QStringList{"--capture=1ms", g, "--lines=status", "--trigger=pin2:rise"} << "a.vcd" << 2 << "Datenpin";
        QTest::newRow("trigger option without --capture") << QStringList{"--trigger=pin10:rise"} << "-" << 2
                                                          << "--capture";
        // A device path that does not exist fails with status 1, and the message must name the
        // device.
        QTest::newRow("no such device") << QStringList{"--capture=1ms", "--port=/dev/parport-none"} << "a.vcd" << 1
                                        << "parport-none";
        QTest::newRow("folder not there") << QStringList{"--capture=1ms", g} << "missing/a.vcd" << 1 << "Ordner";
        // The 50 ms timeout ends the wait, so the row finishes fast and gives status 3.
        QTest::newRow("trigger never comes") << QStringList{"--capture=1ms", "--port=sim", "--trigger=pin10:fall",
                                                            "--timeout=50ms"}
                                             << "a.vcd" << 3 << "Auslöser";
    }
    void exitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, says);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Only rows that name a file get --output; "no --output" and "trigger option without
        // --capture" check the refusal without one.
        if (file != QLatin1String("-"))
            arguments << QStringLiteral("--output=") + folder.filePath(file);
        QProcess velkan;
        // VELKAN_BINARY is the path of the program under test; it is run as a separate process
        // with no display.
        velkan.setProgram(QStringLiteral(VELKAN_BINARY));
        velkan.setArguments(arguments);
        velkan.start();
        // The process gets 60 s; if it has not finished by then the row fails here, before any
        // output is read.
        QVERIFY(velkan.waitForFinished(60'000));
        const QString out = QString::fromUtf8(velkan.readAllStandardOutput());
        const QString err = QString::fromUtf8(velkan.readAllStandardError());
        QCOMPARE(velkan.exitCode(), status);
        QVERIFY2((status == 0 ? out : err).contains(says), qPrintable(out + err));
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would still be found.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        if (status == 0) {
            // A successful run prints exactly one line: its summary.
            QCOMPARE(out.count(QLatin1Char('\n')), 1);
            // The folder holds the named file and nothing else.
            QCOMPARE(left, QStringList{file});
            QVERIFY(QFileInfo(folder.filePath(file)).size() > 0);
        } else {
            // One line of failure (after the port's) and no file, not even a temporary one.
            QVERIFY(out.isEmpty());
            // On failure the names of any leftover files are printed with the message.
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        }
    }
};

QTEST_GUILESS_MAIN(TestCaptureCommand)
#include "tst_capture_command.moc"
