// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The ppdev backend on the kernel's own driver (parport_pc, ppdev) and a real
// port register, watched through /dev/port. Runs as root inside the virtual PC
// (vm_run.sh); VELKAN_PARPORT names the device, /dev/parport0 by default.
#include "port/ppdev_port.h"
#include "port_latch.h"

#include <QTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string devicePath()
{
    const char *path = std::getenv("VELKAN_PARPORT");
    return path && *path ? path : "/dev/parport0";
}

constexpr unsigned char kDirectionReverse = 0x20; // control register bit 5

} // namespace

class TestPpdevDriver : public QObject {
    Q_OBJECT

    std::string m_path = devicePath();
    PortLatch m_latch;

    // Opens the device, failing the test with the reason when it cannot.
    std::unique_ptr<port::PpdevPort> openPort()
    {
        auto result = port::PpdevPort::open(m_path);
        if (!result.port)
            qWarning("open %s: failure %d, errno %d (%s)", m_path.c_str(),
                     static_cast<int>(result.failure), result.error, std::strerror(result.error));
        return std::move(result.port);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(::access(m_path.c_str(), F_OK) == 0,
                 qPrintable(QStringLiteral("no %1: is ppdev loaded and a port present?")
                                .arg(QString::fromStdString(m_path))));
        QVERIFY2(m_latch.isOpen(), "cannot open /dev/port (root needed)");
    }

    // Claimed exclusively, in compat mode, with the data lines driven.
    void openClaimsExclusively()
    {
        auto port = openPort();
        QVERIFY(port);
        QCOMPARE(port->path(), m_path);
        const auto control = m_latch.read(PortLatch::kControl);
        QVERIFY(control);
        QVERIFY2((*control & kDirectionReverse) == 0, "the data lines are not set to output");

        const auto second = port::PpdevPort::open(m_path);
        QVERIFY(!second.port);
        QCOMPARE(second.failure, port::OpenFailure::Busy);
    }

    // Every byte written is on the register and read back; the low 8 bits of
    // values outside 0..255.
    void everyValueReadsBack()
    {
        auto port = openPort();
        QVERIFY(port);
        for (int value = 0; value <= 255; ++value) {
            port->out(888, value);
            const auto byte = static_cast<std::uint8_t>(value);
            QCOMPARE(port->in(888), byte);
            QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(byte));
        }
        for (const int value : {999, -5, 256, -1}) {
            port->out(888, value);
            const auto byte = static_cast<std::uint8_t>(value & 0xFF);
            QCOMPARE(port->in(888), byte);
            QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(byte));
        }
    }

    // The status register read through ppdev is the one in the I/O space:
    // its five input lines (bits 3 to 7) as /dev/port shows them.
    void statusRegisterReadsAsOnThePort()
    {
        auto port = openPort();
        QVERIFY(port);
        constexpr unsigned kInputs = 0xF8;
        for (int i = 0; i < 3; ++i) {
            const unsigned status = port->in(889);
            const auto seen = m_latch.read(PortLatch::kStatus);
            QVERIFY(seen);
            QCOMPARE(status & kInputs, *seen & kInputs);
        }
    }

    // Closing releases the port: it opens again at once, and the register
    // keeps the last byte (the driver does not clear it).
    void opensAgainAfterClose()
    {
        for (const int value : {0x5A, 0xA5}) {
            auto port = openPort();
            QVERIFY(port);
            port->out(888, value);
            port.reset();
            QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(value));
        }
        QVERIFY(openPort());
    }

    // A holder killed with SIGKILL leaves the port free, its last byte still
    // on the lines.
    void opensAgainAfterKill()
    {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            auto result = port::PpdevPort::open(m_path);
            char answer = 'n';
            if (result.port) {
                result.port->out(888, 0xC3);
                answer = 'y';
            }
            (void)!::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        const bool told = ::read(ready[0], &answer, 1) == 1;
        ::close(ready[0]);
        QVERIFY(told);
        QCOMPARE(answer, 'y');
        QCOMPARE(port::PpdevPort::open(m_path).failure, port::OpenFailure::Busy);
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(0xC3));
        auto port = openPort();
        QVERIFY(port);
        port->out(888, 0);
        QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(0));
    }
};

QTEST_GUILESS_MAIN(TestPpdevDriver)
#include "tst_ppdev_driver.moc"
