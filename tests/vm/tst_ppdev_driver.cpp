// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The ppdev backend on the kernel's own driver (parport_pc, ppdev) and a real
// port register, watched through /dev/port. Runs as root inside the virtual PC
// (vm_run.sh); VELKAN_PARPORT names the device, /dev/parport0 by default.
#include "port/control_lines.h"
#include "port/status_lines.h"
#include "port/port.h"
#include "port/ppdev_port.h"
#include "port_latch.h"

#include <linux/parport.h>

#include <QTest>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string devicePath()
{
    const char *path = std::getenv("VELKAN_PARPORT");
    return path && *path ? path : "/dev/parport0";
}

constexpr unsigned char kDirectionReverse = 0x20; // control register bit 5

// /proc/sys/dev/parport/parportN/FILE of the device's port, empty where it cannot be read.
std::string parportFile(const std::string &device, const char *file)
{
    const std::string number = device.substr(device.find_last_not_of("0123456789") + 1);
    std::ifstream in("/proc/sys/dev/parport/parport" + number + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

    // The four control lines written through PPWCONTROL are the register's low
    // bits seen through /dev/port; PPRCONTROL reads them back; the driver's
    // own bits (interrupt enable, direction) stay as the claim left them.
    void controlLinesSeenOutside()
    {
        auto port = openPort();
        QVERIFY(port);
        const std::uint8_t found = port->in(port::kControlRegister);
        const auto before = m_latch.read(PortLatch::kControl);
        QVERIFY(before);
        QCOMPARE(found & port::kControlLineMask, *before & port::kControlLineMask);
        constexpr unsigned kDriverBits = port::kControlInterruptEnable | port::kControlDataInput;
        for (int value = 0; value < 16; ++value) {
            port->out(port::kControlRegister, value);
            const auto seen = m_latch.read(PortLatch::kControl);
            QVERIFY(seen);
            QCOMPARE(*seen & port::kControlLineMask, value);
            QCOMPARE(*seen & kDriverBits, *before & kDriverBits);
            QCOMPARE(port->in(port::kControlRegister) & port::kControlLineMask, value);
        }
        // Each pin set on its own through the inversion table: the bit outside.
        for (const port::ControlLine &line : port::kControlLines) {
            for (const bool high : {true, false}) {
                const std::uint8_t value = port::withPin(found, line, high);
                port->out(port::kControlRegister, value);
                const auto seen = m_latch.read(PortLatch::kControl);
                QVERIFY(seen);
                QCOMPARE(port::pinHigh(*seen, line), high);
            }
        }
        port->out(port::kControlRegister, found);
    }

    // What PPGETMODES reports is what the driver lists in /proc, and whether
    // the tool offers to read the data lines follows TRISTATE.
    void modesAsTheDriverLists()
    {
        auto port = openPort();
        QVERIFY(port);
        const std::string listed = parportFile(m_path, "modes");
        qInfo("PPGETMODES 0x%x; /proc modes: %s", port->modes(), listed.c_str());
        QVERIFY2(!listed.empty(), "no /proc/sys/dev/parport/parportN/modes");
        QCOMPARE(listed.find("TRISTATE") != std::string::npos, (port->modes() & PARPORT_MODE_TRISTATE) != 0);
        QCOMPARE(port->canReadData(), (port->modes() & PARPORT_MODE_TRISTATE) != 0);
        QVERIFY(port->modes() & PARPORT_MODE_PCSPP);
        const std::string irq = parportFile(m_path, "irq");
        qInfo("/proc irq: %s", irq.c_str());
        QCOMPARE(port->hasInterrupt(), std::stoi(irq) >= 0);
    }

    // Turned to inputs, the PC stops driving the lines (bit 5 set outside) and
    // the data register reads the lines, as /dev/port does; a write reaches
    // the latch only, and turning back drives it.
    void turnToInputAndBack()
    {
        auto port = openPort();
        QVERIFY(port);
        if (!port->canReadData())
            QSKIP("the driver found no bidirectional port");
        port->out(port::kDataRegister, 0x3C);
        port->setDataInput(true);
        QVERIFY(port->dataInput());
        auto control = m_latch.read(PortLatch::kControl);
        QVERIFY(control);
        QVERIFY(*control & kDirectionReverse);
        const std::uint8_t lines = port->in(port::kDataRegister);
        QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(lines));
        qInfo("data lines read as inputs: %u", lines);
        port->out(port::kDataRegister, 0x5A);
        port->setDataInput(false);
        control = m_latch.read(PortLatch::kControl);
        QVERIFY(control);
        QVERIFY((*control & kDirectionReverse) == 0);
        QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(0x5A));
        QCOMPARE(port->in(port::kDataRegister), 0x5A);
        port->out(port::kDataRegister, 0);
    }

    // The ending's restore on the real register: data lines outputs at 0 and
    // the control lines as read right after the claim, whatever the tool did.
    void endingRestoresTheLines()
    {
        auto port = openPort();
        QVERIFY(port);
        const port::ScopedBackend installed(*port);
        const std::uint8_t found = port::keepFoundControl();
        port::writeControl(std::uint8_t(found ^ port::kControlLineMask));
        if (port->canReadData())
            port->setDataInput(true);
        port->out(port::kDataRegister, 0x81);
        port->out(port::kDataRegister, 0);
        port::restoreLines();
        const auto control = m_latch.read(PortLatch::kControl);
        QVERIFY(control);
        QCOMPARE(*control & port::kControlLineMask, found & port::kControlLineMask);
        QVERIFY((*control & kDirectionReverse) == 0);
        QCOMPARE(m_latch.read(), std::optional<std::uint8_t>(0));
    }

    // QEMU raises the port's interrupt when a control write ends a Strobe
    // pulse (bit 0 cleared, Init and SelectIn bits set) while the interrupt
    // is enabled (bit 4, which the driver sets at the claim where the port
    // has a line), and lowers it when the status register is read. When the
    // guest takes it depends on the virtual CPU's timing: a pulse whose
    // interrupt is lowered by a status read before it was taken is lost, and
    // a pending one is raised again by the next control write. So each pulse
    // here waits for its interrupt (poll() on the device), then reads the
    // status, as a device answering with ACK would be seen; N pulses count N.
    void strobePulsesCountAsInterrupts_data()
    {
        QTest::addColumn<int>("pulses");
        QTest::newRow("one pulse") << 1;
        QTest::newRow("sixteen pulses") << 16;
    }
    void strobePulsesCountAsInterrupts()
    {
        QFETCH(int, pulses);
        auto port = openPort();
        QVERIFY(port);
        if (!port->hasInterrupt())
            QSKIP("the port has no interrupt line");
        const auto control = m_latch.read(PortLatch::kControl);
        QVERIFY(control);
        QVERIFY2(*control & port::kControlInterruptEnable, "the driver did not enable the interrupt");
        (void)port->in(port::kStatusRegister); // whatever was raised before
        (void)port->takeInterrupts();
        constexpr std::uint8_t kIdle = 0x0C; // Strobe, AutoFeed high; Init high; SelectIn low
        const auto &strobe = port::kControlLines[0];
        int total = 0;
        for (int i = 0; i < pulses; ++i) {
            port->out(port::kControlRegister, port::withPin(kIdle, strobe, false));
            port->out(port::kControlRegister, kIdle);
            pollfd ready{port->descriptor(), POLLIN, 0};
            QCOMPARE(::poll(&ready, 1, 2000), 1);
            total += port->takeInterrupts();
            (void)port->in(port::kStatusRegister);
        }
        ::poll(nullptr, 0, 100); // none may come late
        total += port->takeInterrupts();
        QCOMPARE(total, pulses);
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
