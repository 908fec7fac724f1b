// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A crash leaves the port at rest: the probe puts 165 on a traced port and
// crashes in each way a process can; the trace must end with its 0, written by
// the signal handler, and the process must still end by the crash's signal,
// with its core dump.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class TestCrashReset : public QObject {
    Q_OBJECT

private slots:
    void crashLeavesZero_data();
    void crashLeavesZero();
};

namespace {

struct Ending {
    int signal = 0; // 0: the probe exited, with `status`
    int status = 0;
    bool coreDumped = false;
};

// Runs the probe in `folder` (where its core goes), its output into `trace`.
Ending runProbe(const QByteArray &cause, const QString &folder, const QString &trace)
{
    const QByteArray tracePath = QFile::encodeName(trace);
    const QByteArray folderPath = QFile::encodeName(folder);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(tracePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        // A small core is enough to show that the default action ran.
        const rlimit core{64 * 1024 * 1024, 64 * 1024 * 1024};
        ::setrlimit(RLIMIT_CORE, &core);
        if (::chdir(folderPath.constData()) == 0)
            ::execl(VELKAN_CRASH_PROBE, "crash_probe", cause.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return {WTERMSIG(status), 0, WCOREDUMP(status) != 0};
    return {0, WEXITSTATUS(status), false};
}

} // namespace

void TestCrashReset::crashLeavesZero_data()
{
    QTest::addColumn<QByteArray>("cause");
    QTest::addColumn<int>("signal");
    QTest::newRow("bad memory access") << QByteArray("segv") << SIGSEGV;
    QTest::newRow("stack overflow") << QByteArray("stack") << SIGSEGV;
    QTest::newRow("bad access on another thread") << QByteArray("thread") << SIGSEGV;
    QTest::newRow("mapped file beyond its end") << QByteArray("bus") << SIGBUS;
    QTest::newRow("division by zero") << QByteArray("fpe") << SIGFPE;
    QTest::newRow("illegal instruction") << QByteArray("ill") << SIGILL;
    QTest::newRow("abort") << QByteArray("abort") << SIGABRT;
    QTest::newRow("uncaught exception, std::terminate") << QByteArray("terminate") << SIGABRT;
    QTest::newRow("trap of a fatal GLib error") << QByteArray("trap") << SIGTRAP;
}

void TestCrashReset::crashLeavesZero()
{
    QFETCH(QByteArray, cause);
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString trace = folder.filePath(QStringLiteral("trace"));
    const Ending ending = runProbe(cause, folder.path(), trace);
    QCOMPARE(ending.status, 0);
    QCOMPARE(ending.signal, signal);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer turns core dumps off in the processes it runs.
    QVERIFY2(ending.coreDumped, "the crash's default action did not dump a core");
#endif

    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.section(u' ', 1); // without the time
    const QStringList expected{QStringLiteral("PortOut 888 165"), QStringLiteral("PortIn 888 165"),
                               QStringLiteral("PortOut 888 0")};
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestCrashReset)
#include "tst_crash_reset.moc"
