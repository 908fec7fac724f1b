// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port routed around a capture started from the windows: PortOut's data
// writes go through the capture's thread, or onto the port once it has
// ended; PortIn answers from the capture's readings; control lines and the
// data direction are refused while it runs; the port is given back.
#include "capture/port_route.h"
#include "port/generator_port.h"
#include "port/simulated_port.h"
#include "port/control_lines.h"
#include "port/status_lines.h"

#include <QTest>

class TestPortRoute : public QObject {
    Q_OBJECT

private slots:
    void aWriteAfterTheLastReadingReachesThePort()
    {
        port::GeneratorPort generator;
        const port::ScopedBackend installed(generator);
        capture::Settings settings;
        settings.lines = capture::Lines::Status;
        settings.pretriggerPercent = 0;
        settings.lengthUs = 1000;
        {
            capture::RoutedCapture routed(settings);
            QVERIFY(&port::installedBackend() != &generator);
            QTRY_COMPARE(routed.capture().phase(), capture::Phase::Done);
            // As the output window's close writes, after the capture ended.
            PortOut(port::kDataRegister, 0x42);
            QCOMPARE(generator.in(port::kDataRegister), 0);
        }
        QCOMPARE(&port::installedBackend(), static_cast<port::Backend *>(&generator));
        QCOMPARE(generator.in(port::kDataRegister), 0x42);
    }

    void readsComeFromTheCapture()
    {
        port::SimulatedPort still;
        const port::ScopedBackend installed(still);
        const std::uint8_t status = still.in(port::kStatusRegister);
        capture::Settings settings;
        settings.lines = capture::Lines::Status;
        settings.trigger.kind = capture::Trigger::Kind::Edge; // never comes on a still port
        settings.trigger.mask = 0x40;
        capture::RoutedCapture routed(settings);
        QTRY_COMPARE(routed.capture().phase(), capture::Phase::Waiting);
        QCOMPARE(PortIn(port::kStatusRegister), status);
        PortOut(port::kDataRegister, 0x17);
        QCOMPARE(PortIn(port::kDataRegister), 0x17);
        QVERIFY_THROWS_EXCEPTION(port::PortError, PortOut(port::kControlRegister, 0x0B));
        QVERIFY_THROWS_EXCEPTION(port::PortError, port::setDataInput(true));
        routed.capture().stop();
    }
};

QTEST_GUILESS_MAIN(TestPortRoute)
#include "tst_port_route.moc"
