// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The port check's claims bounded in time: a device that does not answer is
// told as such and the next is still claimed; many ports are all claimed,
// each once, and none where the check's time is up.
#include "check_fixture.h"

#include "check/check_report.h"
#include "check/port_check.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace check_fixture;

class TestCheckClaims : public QObject {
    Q_OBJECT

private slots:
    void blockingDevice();
    void manyPorts_data();
    void manyPorts();
};

void TestCheckClaims::blockingDevice()
{
    // A read lease held here makes another process's open for writing wait
    // until the lease is given up (the kernel's lease-break-time, 45 s by
    // default): a device that does not answer its open.
    // The port after it is still claimed, by a child of its own.
    QTemporaryDir root;
    build(root.path(), kAnna + port0("dev/parport0=") +
                           QStringList{"proc/sys/dev/parport/parport1/irq=5\n", "dev/parport1->/dev/null"});
    const QString device = root.path() + QStringLiteral("/dev/parport0");
    const int fd = ::open(qPrintable(device), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    std::signal(SIGIO, SIG_IGN); // the lease's break is told by this signal
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        ::close(fd);
        QSKIP("this file system gives no leases");
    }
    const FixtureDevices machine(root.path(), {});
    const check::Report report = check::PortCheck(machine).run();
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    const QString text = QString::fromStdString(check::reportText(report));
    QVERIFY2(text.contains(QStringLiteral("  Befund: /dev/parport0 antwortet nicht: Öffnen und Belegen dauerten länger als 300 ms\n"
                                          "    Abhilfe: sudo fuser -v /dev/parport0\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("  Befund: /dev/parport1 ist kein Parallelport von ppdev (ENOTTY)\n")),
             qPrintable(text));
    QCOMPARE(report.status(), 1);
}

void TestCheckClaims::manyPorts_data()
{
    QTest::addColumn<int>("limit"); // ms for the claims of all ports
    QTest::addColumn<int>("claims");
    QTest::addColumn<QString>("access"); // the access fact of every port

    QTest::newRow("time enough: every port claimed once") << 1500 << 1000 << "Zugriff: belegt";
    QTest::newRow("no time left: no port claimed") << 0 << 0 << "Zugriff: nicht geprüft: die Zeit der Prüfung ist um";
}

void TestCheckClaims::manyPorts()
{
    QFETCH(int, limit);
    QFETCH(int, claims);
    QFETCH(QString, access);

    // 1 000 busy ports, two of them held by programs that /proc names.
    QStringList entries = kAnna + QStringList{"proc/42/fd/3->/dev/parport3", "proc/42/comm=eins\n",
                                              "proc/43/fd/7->/dev/parport7", "proc/43/comm=zwei\n"};
    QStringList devices;
    for (int i = 0; i < 1000; ++i) {
        entries << QStringLiteral("proc/sys/dev/parport/parport%1/irq=7\n").arg(i)
                << QStringLiteral("dev/parport%1->/dev/null").arg(i);
        devices << QStringLiteral("/dev/parport%1 0660 0 7 busy").arg(i);
    }
    QTemporaryDir root;
    build(root.path(), entries);
    const FixtureDevices machine(root.path(), devices);
    const check::Report report = check::PortCheck(machine, std::chrono::milliseconds(limit)).run();
    QCOMPARE(machine.claimsMade(), claims);
    QCOMPARE(report.ports.size(), std::size_t(1000));
    const QString text = QString::fromStdString(check::reportText(report));
    QCOMPARE(text.count(QRegularExpression("Zugriff: +" + QRegularExpression::escape(access.mid(9)) + "\n")), 1000);
    if (claims > 0) {
        QVERIFY(text.contains(QStringLiteral("Befund: das Programm eins (PID 42) hat /dev/parport3 offen")));
        QVERIFY(text.contains(QStringLiteral("Befund: das Programm zwei (PID 43) hat /dev/parport7 offen")));
        QCOMPARE(text.count(QStringLiteral("Befund: das Programm")), 2);
    }
}

QTEST_GUILESS_MAIN(TestCheckClaims)
#include "tst_check_claims.moc"
