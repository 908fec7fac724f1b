// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// Both windows on the kernel's parallel port driver, driven as a user drives
// them, with the data register read after each action through /dev/port by an
// observer that knows nothing of the tool. Runs as root inside the virtual PC
// (vm_run.sh) on the offscreen platform; VELKAN_PARPORT names the device,
// /dev/parport0 by default.
#include "port/ppdev_port.h"
#include "port_latch.h"
#include "test_main.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QSet>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<port::PpdevPort> openDevice()
{
    const char *path = std::getenv("VELKAN_PARPORT");
    auto result = port::PpdevPort::open(path && *path ? path : "/dev/parport0");
    return std::move(result.port);
}

std::optional<std::uint8_t> byte(int value) { return static_cast<std::uint8_t>(value); }

enum RunItem { Up = 0, EndlessUpDown = 3 };

// Both windows on the device, as the entry creates them, with the output
// window shown.
struct DriverWindows {
    std::unique_ptr<port::PpdevPort> device = openDevice();
    std::unique_ptr<port::ScopedBackend> installed =
        device ? std::make_unique<port::ScopedBackend>(*device) : nullptr;
    MessageBoxWatcher boxes;
    forms::Shell shell;
    TForm1 &form1 = shell.form1();
    TForm2 &form2 = shell.form2();
    OutputControls ui{form1};

    DriverWindows() { form1.show(); }
    [[nodiscard]] bool ready() { return device && QTest::qWaitForWindowActive(&form1); }
};

} // namespace

class TestWindowsDriver : public QObject {
    Q_OBJECT

    PortLatch m_latch;

private slots:
    void initTestCase() { QVERIFY2(m_latch.isOpen(), "cannot open /dev/port (root needed)"); }

    // What the user puts out is on the register: typed values (the low 8
    // bits of those above 255), a single bit, all on, all off.
    void valuesReachTheRegister()
    {
        DriverWindows w;
        QVERIFY(w.ready());
        QCOMPARE(m_latch.read(), byte(0));

        QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("77"));
        QCOMPARE(m_latch.read(), byte(77));
        QTest::keyClick(w.ui.Ed_Eingabe, Qt::Key_Backspace);
        QCOMPARE(m_latch.read(), byte(7));
        QTest::keyClicks(w.ui.Ed_Eingabe, QStringLiteral("00"));
        QCOMPARE(m_latch.read(), byte(700 & 0xFF));

        chooseItem(w.ui.RadioGroup2, 3);
        QCOMPARE(m_latch.read(), byte(8));
        chooseItem(w.ui.RadioGroup2, 7);
        QCOMPARE(m_latch.read(), byte(128));

        QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
        QCOMPARE(m_latch.read(), byte(255));
        QTest::mouseClick(w.ui.Btn_Alles_aus, Qt::LeftButton);
        QCOMPARE(m_latch.read(), byte(0));
    }

    // A run steps the register; stopped, it holds the value in the field;
    // cancelled, it is cleared.
    void aRunStepsTheRegister()
    {
        DriverWindows w;
        QVERIFY(w.ready());
        chooseItem(w.ui.RadioGroup1, EndlessUpDown);
        QTest::keyClick(w.ui.ScrollBar1, 'A');
        QSet<int> seen;
        QVERIFY(waitFor([&] {
            if (const auto value = m_latch.read())
                seen.insert(*value);
            return seen.size() >= 20;
        }, 60000));

        QTest::mouseClick(w.ui.Btn_Stop, Qt::LeftButton);
        QTest::qWait(50);
        const int shown = w.ui.Ed_Eingabe->text().toInt();
        QCOMPARE(m_latch.read(), byte(shown));
        QTest::qWait(100);
        QCOMPARE(m_latch.read(), byte(shown));

        QTest::mouseClick(w.ui.Btn_abbrechen, Qt::LeftButton);
        QCOMPARE(m_latch.read(), byte(0));
    }

    // Every way of closing the windows leaves 0 on the register.
    void closingClears_data()
    {
        QTest::addColumn<bool>("viaInputWindow");
        QTest::newRow("output window closed") << false;
        QTest::newRow("input window closed") << true;
    }
    void closingClears()
    {
        QFETCH(bool, viaInputWindow);
        DriverWindows w;
        QVERIFY(w.ready());
        QTest::mouseClick(w.ui.Btn_Alles_an, Qt::LeftButton);
        QCOMPARE(m_latch.read(), byte(255));
        if (viaInputWindow) {
            w.ui.Eingabe1->trigger(); // the menu "Einlesen"
            QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
            QCOMPARE(m_latch.read(), byte(255));
            QVERIFY(w.form2.close());
        } else {
            QVERIFY(w.form1.close());
        }
        QCOMPARE(m_latch.read(), byte(0));
    }
};

VELKAN_TEST_MAIN(TestWindowsDriver)
#include "tst_windows_driver.moc"
