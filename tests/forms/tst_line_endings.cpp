// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The lines beyond the data register at the end: wherever the tool ends by
// putting 0 on the data register, the control lines go back to what the tool
// found at start and the data lines are outputs again.
#include "forms/shell.h"
#include "message_box_watcher.h"
#include "port/control_lines.h"
#include "port/port.h"
#include "recording_port.h"
#include "test_main.h"

#include <QTest>
#include <QWindow>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A port that tells a pipe of every write, so a test can follow a child
// process to its very end.
class PipedPort final : public port::Backend {
public:
    explicit PipedPort(int fd) : m_fd(fd) {}
    void out(int port, std::int32_t value) override
    {
        if (port == port::kControlRegister)
            m_control = std::uint8_t(value);
        const char line[2] = {char(port == port::kControlRegister ? 'C' : 'D'), char(value)};
        (void)!::write(m_fd, line, sizeof line);
    }
    [[nodiscard]] std::uint8_t in(int port) override { return port == port::kControlRegister ? m_control : 0; }
    void resetFromSignal() noexcept override {}

private:
    int m_fd;
    std::uint8_t m_control = 0x0C;
};

// Set in a forked child that ends through exit(): what the parent's Qt
// threads held is not the child's to free.
bool inForkedChild = false;

} // namespace

// Asked by LeakSanitizer, where the tests run under it, before its check at exit.
extern "C" int __lsan_is_turned_off() { return inForkedChild ? 1 : 0; }

class TestLineEndings : public QObject {
    Q_OBJECT

private slots:
    void closingRestoresTheLines_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("inputs");
        QTest::newRow("output window closed by the tool") << "form1" << false;
        QTest::newRow("output window closed by the window system") << "window system" << false;
        QTest::newRow("input window closed") << "form2" << false;
        QTest::newRow("input window closed with the data lines inputs") << "form2" << true;
    }
    void closingRestoresTheLines()
    {
        QFETCH(QString, how);
        QFETCH(bool, inputs);
        RecordingPort recording;
        recording.setControl(0x04); // as the claim left it
        const port::ScopedBackend installed(recording);
        MessageBoxWatcher boxes;
        auto shell = std::make_unique<forms::Shell>();
        QCOMPARE(port::foundControl(), std::optional<std::uint8_t>(0x04));
        shell->form1().show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell->form1()));
        port::writeControl(0x0B); // every line switched
        if (inputs)
            recording.setDataInput(true);
        recording.clear();

        if (how == u"form1") {
            QVERIFY(shell->form1().close());
        } else if (how == u"window system") {
            shell->form1().windowHandle()->close();
        } else {
            shell->form1().hide();
            shell->form2().show();
            QVERIFY(QTest::qWaitForWindowExposed(&shell->form2()));
            QVERIFY(shell->form2().close());
        }
        shell.reset(); // the program's end
        QCOMPARE(recording.writes(), QList<std::int32_t>{0});
        QCOMPARE(recording.controlWrites(), QList<std::int32_t>{0x04});
        QCOMPARE(recording.controlValue(), 0x04);
        QVERIFY(!recording.dataInput());
        QCOMPARE(recording.registerValue(), 0);
        // The 0 is latched before the lines are driven again.
        const auto first = std::find_if(recording.calls().begin(), recording.calls().end(),
                                        [](const RecordingPort::Call &call) {
                                            return call.operation != RecordingPort::Operation::In;
                                        });
        QVERIFY(first != recording.calls().end());
        QCOMPARE(first->operation, RecordingPort::Operation::Out);
        QCOMPARE(first->port, 888);
    }

    // A process that ends through exit() with the port installed: 0 on the
    // data register, then the control lines as found.
    void exitRestoresTheLines()
    {
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            inForkedChild = true;
            ::close(pipe[0]);
            // Not a static: the exit handler that restores the lines was
            // registered before it would be made, so its destructor would run
            // first. The installed pointer keeps it reachable to the end.
            port::install(new PipedPort(pipe[1]));
            (void)port::keepFoundControl();
            port::writeControl(0x01);
            std::exit(0);
        }
        ::close(pipe[1]);
        QByteArray seen;
        char buffer[64];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            seen.append(buffer, n);
        ::close(pipe[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(seen, QByteArray("C\x01" "D\x00" "C\x0C", 6));
    }
};

VELKAN_TEST_MAIN(TestLineEndings)
#include "tst_line_endings.moc"
