// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The port check's whole report on prepared folders: the causes no virtual PC
// can show (a USB printer adapter, PCI cards without a driver, a group added
// but not yet active, two ports with one usable), each with the block it must
// give and the exit status; and the advice as it fits the machine (root, a
// kernel without modules) and ends with the simulated port.
#include "check_fixture.h"

#include <QTest>

using namespace check_fixture;

namespace {

// Runs the port check on prepared machines and compares its reports. Each machines row gives a
// machine's files, the outcome of opening each device, the whole expected report, its exit status
// and the hardware flag, and machines compares all three after one runCheck. Each advice row names
// one line the report must start with and one text it must not hold anywhere. advice also requires
// the simulated-port hint at the very end whenever the status is not 0. kUsbModules is a
// proc/modules in which usblp is loaded beside ppdev, parport_pc and parport.
const QString kUsbModules = QStringLiteral(
    "proc/modules=usblp 24576 0 - Live 0x0\nppdev 24576 0 - Live 0x0\nparport_pc 40960 0 - Live 0x0\n"
    "parport 73728 2 ppdev,parport_pc, Live 0x0\n");

} // namespace

class TestPortCheck : public QObject {
    Q_OBJECT

private slots:
    void machines_data();
    void machines();
    void advice_data();
    void advice();
};

void TestPortCheck::machines_data()
{
    // Entries are the machine's files, written as path=content, as path->link target, or as a path
    // ending in a slash for a folder.
    QTest::addColumn<QStringList>("entries");
    // Each device gives a path, its mode, owner uid, group gid and what opening it yields
    // (claimed, denied or busy); 0660, 0 and 7 show as crw-rw----, owner root and group lp.
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("report"); // the whole report
    // 0 where a port is usable, 1 where none is, as the rows show.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hardware"); // worth a box where the tool fell back

    // A second port at base 632, which the report writes as 0x278; the 0 after the tab gives no
    // extended registers, unlike parport0's 0x778. irq=-1 shows as no interrupt, and PCSPP alone
    // as not bidirectional.
    const QStringList port1{"proc/sys/dev/parport/parport1/base-addr=632\t0\n", "proc/sys/dev/parport/parport1/irq=-1\n",
                            "proc/sys/dev/parport/parport1/dma=-1\n", "proc/sys/dev/parport/parport1/modes=PCSPP\n",
                            "dev/parport1->/dev/null"};
    // One usable port is enough for status 0: parport1's findings still stand in its own block,
    // but the result names only parport0 and no simulated-port hint follows.
    QTest::newRow("two ports, one usable")
        << kAnna + port0() + port1
        << QStringList{"/dev/parport0 0660 0 7 claimed", "/dev/parport1 0660 0 7 denied"}
        << QStringLiteral(
            "Parallelport parport0\n"
            "  Gerät:         /dev/parport0 (crw-rw----, Besitzer root, Gruppe lp)\n"
            "  Adresse:       0x378 (888), erweiterte Register 0x778\n"
            "  Interrupt:     7\n"
            "  DMA:           keiner\n"
            "  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP\n"
            "  Zugriff:       benutzbar (geöffnet, belegt und wieder freigegeben)\n"
            "\n"
            "Parallelport parport1\n"
            "  Gerät:         /dev/parport1 (crw-rw----, Besitzer root, Gruppe lp)\n"
            "  Adresse:       0x278 (632), keine erweiterten Register bekannt\n"
            "  Interrupt:     keiner\n"
            "  DMA:           keiner\n"
            "  Betriebsarten: Standard; nicht bidirektional (das Einlesen liest nur die Statusleitungen)\n"
            "  Zugriff:       verweigert\n"
            "  Befund: kein Interrupt: das Einlesen kann nicht auf eine Flanke an ACK (Pin 10) warten; parport_pc bekommt einen mit irq=auto oder einer Nummer wie irq=7\n"
            "    Abhilfe: echo 'options parport_pc irq=auto' | sudo tee /etc/modprobe.d/parport_pc.conf\n"
            "    Abhilfe: sudo modprobe -r ppdev parport_pc && sudo modprobe parport_pc && sudo modprobe ppdev\n"
            "  Befund: anna ist nicht in der Gruppe lp; nach dem Aufnehmen ab- und wieder anmelden\n"
            "    Abhilfe: sudo usermod -aG lp anna\n"
            "\n"
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "\n"
            "Ergebnis: benutzbar: /dev/parport0\n") << 0 << true;

    // The user now stands in lp in etc/group, while the session's groups are still only the user's
    // own, so the advice is to log in again or run newgrp lp, not usermod.
    QTest::newRow("a group added but not yet active")
        << replaced(kAnna, "etc/group", "etc/group=root:x:0:\nlp:x:7:anna\nanna:x:1000:\n") + port0()
        << QStringList{"/dev/parport0 0660 0 7 denied"} << QStringLiteral(
            "Parallelport parport0\n"
            "  Gerät:         /dev/parport0 (crw-rw----, Besitzer root, Gruppe lp)\n"
            "  Adresse:       0x378 (888), erweiterte Register 0x778\n"
            "  Interrupt:     7\n"
            "  DMA:           keiner\n"
            "  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP\n"
            "  Zugriff:       verweigert\n"
            "  Befund: anna steht in /etc/group in der Gruppe lp, diese Sitzung hat die Gruppe aber noch nicht: ab- und wieder anmelden (für diese Shell allein reicht der Befehl)\n"
            "    Abhilfe: newgrp lp\n"
            "\n"
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "\n"
            "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
            "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n") << 1 << true;

    // No device entries and no parport folders, only /dev/usb/lp0 with its sysfs product name,
    // reported under System as unusable; hardware is false here alone. The module line still lists
    // just parport, parport_pc, ppdev and lp, so usblp from kUsbModules doesn't appear in it.
    QTest::newRow("a USB printer adapter")
        << replaced(kAnna, "proc/modules", kUsbModules) +
               QStringList{"dev/usb/lp0=", "sys/class/usbmisc/lp0/device/", "sys/class/usbmisc/lp0/product=USB Printer\n"}
        << QStringList{} << QStringLiteral(
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "  Befund: /dev/usb/lp0 (USB Printer) ist ein USB-Druckeradapter (Treiber usblp): er gibt Bytes als Druckdaten mit Handshake aus, hat keine Register und kann keine einzelne Leitung schalten; Velkan kann ihn nicht als Port benutzen\n"
            "\n"
            "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
            "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n") << 1 << false;

    // 0000:00:00.0 has class 0x060000 and a driver and draws no finding; 0000:03:00.0 has class
    // 0x070102 and no driver link, so its vendor and device, without 0x, go into the finding and
    // into the new_id line between the two modprobe lines.
    QTest::newRow("an unbound PCI parallel card")
        << kAnna + QStringList{"sys/bus/pci/devices/0000:00:00.0/class=0x060000\n",
                               "sys/bus/pci/devices/0000:00:00.0/driver->../../../bus/pci/drivers/agpgart",
                               "sys/bus/pci/devices/0000:03:00.0/class=0x070102\n",
                               "sys/bus/pci/devices/0000:03:00.0/vendor=0x1415\n",
                               "sys/bus/pci/devices/0000:03:00.0/device=0xc118\n"}
        << QStringList{} << QStringLiteral(
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "  Befund: die PCI-Karte 0000:03:00.0 (Parallelport, Hersteller 1415, Gerät c118) hat keinen Treiber\n"
            "    Abhilfe: sudo modprobe parport_pc\n"
            "    Abhilfe: echo 1415 c118 | sudo tee /sys/bus/pci/drivers/parport_pc/new_id\n"
            "    Abhilfe: sudo modprobe ppdev\n"
            "\n"
            "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
            "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n") << 1 << true;

    // 04:00.0 is bound to serial, and 04:00.1, with the same ids, is a parallel function without a
    // driver; the advice is parport_serial instead of parport_pc, with no new_id line.
    QTest::newRow("a combined serial and parallel card")
        << kAnna + QStringList{"sys/bus/pci/devices/0000:04:00.0/class=0x070002\n",
                               "sys/bus/pci/devices/0000:04:00.0/vendor=0x9710\n",
                               "sys/bus/pci/devices/0000:04:00.0/device=0x9835\n",
                               "sys/bus/pci/devices/0000:04:00.0/driver->../../../bus/pci/drivers/serial",
                               "sys/bus/pci/devices/0000:04:00.1/class=0x070101\n",
                               "sys/bus/pci/devices/0000:04:00.1/vendor=0x9710\n",
                               "sys/bus/pci/devices/0000:04:00.1/device=0x9835\n"}
        << QStringList{} << QStringLiteral(
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "  Befund: die PCI-Karte 0000:04:00.1 hat serielle und parallele Anschlüsse, ihr Parallelport keinen Treiber; solche Karten treibt parport_serial\n"
            "    Abhilfe: sudo modprobe parport_serial\n"
            "    Abhilfe: sudo modprobe ppdev\n"
            "\n"
            "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
            "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n") << 1 << true;

    // PNP0400 at 00:03 has no driver link and is reported; PNP0501 at 00:04 is bound to serial and
    // is not.
    QTest::newRow("a port of the main board without its driver")
        << kAnna + QStringList{"sys/bus/pnp/devices/00:03/id=PNP0400\n",
                               "sys/bus/pnp/devices/00:04/id=PNP0501\n",
                               "sys/bus/pnp/devices/00:04/driver->../../../bus/pnp/drivers/serial"}
        << QStringList{} << QStringLiteral(
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "  Befund: ein Parallelport der Hauptplatine (00:03) hat keinen Treiber\n"
            "    Abhilfe: sudo modprobe parport_pc\n"
            "    Abhilfe: sudo modprobe ppdev\n"
            "\n"
            "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
            "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n") << 1 << true;

    // Process 1's fd folder is empty, so no holder turns up: the finding names none and the advice
    // is fuser on the device.
    QTest::newRow("a busy port whose holder is not found")
        << kAnna + port0() + QStringList{"proc/1/fd/", "proc/1/comm=init\n"}
        << QStringList{"/dev/parport0 0660 0 7 busy"} << QStringLiteral(
            "Parallelport parport0\n"
            "  Gerät:         /dev/parport0 (crw-rw----, Besitzer root, Gruppe lp)\n"
            "  Adresse:       0x378 (888), erweiterte Register 0x778\n"
            "  Interrupt:     7\n"
            "  DMA:           keiner\n"
            "  Betriebsarten: Standard, bidirektional (das Einlesen kann die Datenleitungen lesen), EPP\n"
            "  Zugriff:       belegt\n"
            "  Befund: ein anderes Programm hält den Port\n"
            "    Abhilfe: sudo fuser -v /dev/parport0\n"
            "\n"
            "System\n"
            "  Module:   geladen: parport, parport_pc, ppdev; nicht geladen: lp\n"
            "  Benutzer: anna (uid 1000), Gruppen: anna\n"
            "\n"
            "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
            "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n") << 1 << true;
}

void TestPortCheck::machines()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, devices);
    QFETCH(QString, report);
    QFETCH(int, status);
    QFETCH(bool, hardware);

    // The whole text is compared, so any changed word, order or spacing fails the row.
    const Checked checked = runCheck(entries, devices);
    QCOMPARE(checked.text, report);
    QCOMPARE(checked.status, status);
    QCOMPARE(checked.hardware, hardware);
}

void TestPortCheck::advice_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("line");      // what one line of the report must start with
    QTest::addColumn<QString>("forbidden"); // what the report must not hold anywhere

    // Root: uid and gid 0 in proc/self/status, lp without members and only lp in proc/modules;
    // each row using it forbids sudo, so advice for root must be bare commands.
    const QStringList root{
        "proc/self/status=Uid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\nGroups:\t0\n",
        "etc/passwd=root:x:0:0:root:/root:/bin/bash\n",
        "etc/group=root:x:0:\nlp:x:7:\n",
        "proc/modules=lp 1 0 - Live 0x0\n",
    };
    // Replacing this entry with irq=-1 takes parport0's interrupt away and keeps its other files.
    const QString irq = QStringLiteral("proc/sys/dev/parport/parport0/irq");
    // The same three reload commands as in machines_data, without sudo.
    QTest::newRow("as root, a port without interrupt")
        << replaced(root + port0(), irq, irq + "=-1\n") << QStringList{"/dev/parport0 0660 0 7 claimed"}
        << "Abhilfe: modprobe -r ppdev parport_pc && modprobe parport_pc && modprobe ppdev" << "sudo";
    QTest::newRow("as root, a busy port")
        << root + port0() << QStringList{"/dev/parport0 0660 0 7 busy"} << "Abhilfe: fuser -v /dev/parport0"
        << "sudo";
    QTest::newRow("as root, no port") << root << QStringList{} << "Abhilfe: modprobe parport_pc" << "sudo";

    // Without a proc/modules entry the machine reads as a kernel that loads no modules; each row
    // using it forbids modprobe anywhere in the report.
    const QStringList noModules = replaced(kAnna, "proc/modules");
    QTest::newRow("a kernel without modules, no port")
        << noModules << QStringList{} << "Befund: kein Parallelport gefunden; dieser Kernel lädt keine Module"
        << "modprobe";
    QTest::newRow("a kernel without modules, a port without interrupt")
        << replaced(noModules + port0(), irq, irq + "=-1\n") << QStringList{"/dev/parport0 0660 0 7 denied"}
        << "Befund: kein Interrupt" << "modprobe";
    // The port's files stay but dev/parport0 goes, so the finding is the missing device, with the
    // note on the kernel.
    QTest::newRow("a kernel without modules, the device missing")
        << noModules + replaced(port0(), "dev/parport0") << QStringList{}
        << "Befund: kein Gerät /dev/parport0; dieser Kernel lädt keine Module" << "modprobe";
    // The finding from machines_data's main-board row, here ending in the kernel note instead of
    // being followed by modprobe advice.
    QTest::newRow("a kernel without modules, a port of the main board without its driver")
        << noModules + QStringList{"sys/bus/pnp/devices/00:03/id=PNP0400\n"} << QStringList{}
        << "Befund: ein Parallelport der Hauptplatine (00:03) hat keinen Treiber; dieser Kernel lädt keine Module"
        << "modprobe";
}

void TestPortCheck::advice()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, devices);
    QFETCH(QString, line);
    QFETCH(QString, forbidden);

    const Checked checked = runCheck(entries, devices);
    // On failure the whole report is printed with the line looked for.
    QVERIFY2(hasLine(checked.text, line), qPrintable("no line starting \"" + line + "\" in:\n" + checked.text));
    // The forbidden text is looked for in the whole report, not just in the expected line, so it
    // is caught in any block.
    QVERIFY2(!checked.text.contains(forbidden), qPrintable(checked.text));
    // Where no port is usable, the last advice is the one that works everywhere.
    QVERIFY2(checked.status == 0 || checked.text.endsWith(QStringLiteral("velkan --port=sim\n")), qPrintable(checked.text));
}

QTEST_GUILESS_MAIN(TestPortCheck)
#include "tst_port_check.moc"
