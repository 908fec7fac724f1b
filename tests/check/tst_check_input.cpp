// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The port check on bad and hostile input: files missing, empty, of garbage,
// of absurd numbers or of another kind, each told on its line; and text from
// outside (names, a holder's comm, binary or huge files) shown escaped, as
// valid UTF-8 and in bounded lines.
#include "check_fixture.h"

#include "check/shown_text.h"

#include <QTest>

using namespace check_fixture;

// A test on the port check's bad input, driven by rows. badInput expects every row's check to end
// with status 1 and to have the named line. outsideTexts also feeds the report's raw bytes through
// terminalTrouble.
class TestCheckInput : public QObject {
    Q_OBJECT

private slots:
    void badInput_data();
    void badInput();
    void outsideTexts_data();
    void outsideTexts();
};

// Each row starts from `good`, the user kAnna plus port0's files with its default device, a link
// to /dev/null. Most rows then use replaced to drop or swap one entry, so they differ from a
// working machine in one file only.
void TestCheckInput::badInput_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("line"); // what one line of the report must hold

    const QStringList good = kAnna + port0();
    // The folder of port0's sysctl files; replaced matches on the whole path, so the file name is
    // appended to it.
    const QString sysctl = QStringLiteral("proc/sys/dev/parport/parport0/");
    // A kernel built without modules has no /proc/modules; without /proc
    // itself nothing is known.
    QTest::newRow("/proc/modules missing: a kernel without modules")
        << replaced(good, "proc/modules") << "Module: dieser Kernel lädt keine Module";
    QTest::newRow("/proc/modules missing with /proc")
        << replaced(replaced(good, "proc/modules"), "proc/self/status")
        << "Module: unbekannt (/proc/modules: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    QTest::newRow("/proc/modules a folder")
        << replaced(good, "proc/modules", "proc/modules/") << "Module: unbekannt (/proc/modules: ist ein Verzeichnis (EISDIR))";
    // The FIFO has no writer, so an open for reading would block. The expected EINVAL line shows
    // the file's kind being told instead.
    QTest::newRow("/proc/modules a FIFO that nobody writes")
        << replaced(good, "proc/modules", "proc/modules|fifo") << "Module: unbekannt (/proc/modules: keine gewöhnliche Datei (EINVAL))";
    QTest::newRow("/proc/self/status missing")
        << replaced(good, "proc/self/status") << "Benutzer: unbekannt (/proc/self/status: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    QTest::newRow("/proc/self/status garbage")
        << replaced(good, "proc/self/status", "proc/self/status=Uid:\tviele\nGid:\n") << "Benutzer: unbekannt (/proc/self/status: keine Uid- oder Gid-Zeile)";
    QTest::newRow("/etc/group missing")
        << replaced(good, "etc/group") << "Gruppen: unbekannt (/etc/group: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    // With no name in /etc/passwd the user is shown as $USER. The group name still comes from
    // /etc/group through gid 1000.
    QTest::newRow("/etc/passwd garbage: the user has no name")
        << replaced(good, "etc/passwd", "etc/passwd=:::\n\x01\x02\n") << "Benutzer: $USER (uid 1000), Gruppen: anna";
    QTest::newRow("base-addr missing")
        << replaced(good, sysctl + "base-addr") << "Adresse: unbekannt (/proc/sys/dev/parport/parport0/base-addr: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    QTest::newRow("base-addr empty")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=\n") << "Adresse: unbekannt (/proc/sys/dev/parport/parport0/base-addr ist leer)";
    // The report quotes the rejected value without its line end, and a tab shows as a space
    // ('70000\t0' becomes '70000 0').
    QTest::newRow("base-addr garbage")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=0x378 zwei\n") << "Adresse: unbekannt (base-addr: '0x378 zwei')";
    QTest::newRow("base-addr absurd")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=99999999999999999999999 0\n") << "Adresse: unbekannt (base-addr: '99999999999999999999999 0')";
    // 70000 is above 0xFFFF, the last x86 I/O port number.
    QTest::newRow("base-addr beyond the I/O ports")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=70000\t0\n") << "Adresse: unbekannt (base-addr: '70000 0')";
    QTest::newRow("base-addr of three numbers")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=888 1912 5\n") << "Adresse: unbekannt (base-addr: '888 1912 5')";
    QTest::newRow("irq garbage")
        << replaced(good, sysctl + "irq", sysctl + "irq=sieben\n") << "Interrupt: unbekannt (irq: 'sieben')";
    QTest::newRow("irq absurd")
        << replaced(good, sysctl + "irq", sysctl + "irq=123456789012\n") << "Interrupt: unbekannt (irq: '123456789012')";
    QTest::newRow("irq below none")
        << replaced(good, sysctl + "irq", sysctl + "irq=-5\n") << "Interrupt: unbekannt (irq: '-5')";
    QTest::newRow("irq a folder")
        << replaced(good, sysctl + "irq", sysctl + "irq/") << "Interrupt: unbekannt (/proc/sys/dev/parport/parport0/irq: ist ein Verzeichnis (EISDIR))";
    // Only the text up to the opening quote is matched, so how the control bytes are shown is left
    // to outsideTexts.
    QTest::newRow("dma garbage")
        << replaced(good, sysctl + "dma", sysctl + "dma=\x7f\x01\n") << "DMA: unbekannt (dma: '";
    QTest::newRow("modes empty")
        << replaced(good, sysctl + "modes", sysctl + "modes=,,\n") << "Betriebsarten: unbekannt (modes ist leer)";
    QTest::newRow("modes unknown")
        << replaced(good, sysctl + "modes", sysctl + "modes=PCSPP,WARP\n")
        << "Betriebsarten: Standard, 'WARP'; nicht bidirektional (das Einlesen liest nur die Statusleitungen)";
    // 500 characters are cut to the first 40 and an ellipsis.
    QTest::newRow("a long garbage value is cut short")
        << replaced(good, sysctl + "irq", sysctl + "irq=" + QString(500, u'x') + u'\n')
        << "Interrupt: unbekannt (irq: '" + QString(40, u'x') + "…')";
    QTest::newRow("the device node a regular file")
        << replaced(good, "dev/parport0", "dev/parport0=kein Gerät\n")
        << "Befund: /dev/parport0 ist keine Gerätedatei, sondern eine gewöhnliche Datei oder etwas anderes";
    QTest::newRow("the device node a FIFO")
        << replaced(good, "dev/parport0", "dev/parport0|fifo")
        << "Befund: /dev/parport0 ist keine Gerätedatei, sondern eine gewöhnliche Datei oder etwas anderes";
    QTest::newRow("the device node a symlink loop")
        << replaced(good, "dev/parport0", "dev/parport0->parport0")
        << "Befund: /dev/parport0 lässt sich nicht ansehen: zu viele Ebenen symbolischer Verknüpfungen (ELOOP)";
    // The unchanged machine: with no devices answered by the fixture, the reader's own status and
    // claim run on /dev/null. It is a character device but no ppdev port.
    QTest::newRow("the device node a character device of another kind")
        << good << "Befund: /dev/parport0 ist kein Parallelport von ppdev (ENOTTY)";
    // Both the node and ppdev are gone from /proc/modules; parport_pc and parport remain.
    QTest::newRow("the device node missing, ppdev not loaded")
        << replaced(replaced(good, "dev/parport0"), "proc/modules", "proc/modules=parport_pc 1 0 - Live 0x0\nparport 1 1 parport_pc, Live 0x0\n")
        << "Befund: kein Gerät /dev/parport0: der Treiber ppdev ist nicht geladen";
    // These rows have no port0 files, so the only lead to a port is the PCI class.
    QTest::newRow("a PCI card whose ids cannot be read")
        << kAnna + QStringList{"sys/bus/pci/devices/0000:03:00.0/class=0x070100\n", "sys/bus/pci/devices/0000:03:00.0/vendor=Hersteller\n"}
        << "Befund: die PCI-Karte 0000:03:00.0 (Parallelport) hat keinen Treiber; ihre Kennung (vendor, device) ist nicht lesbar";
    QTest::newRow("a PCI class of garbage is passed over")
        << kAnna + QStringList{"sys/bus/pci/devices/0000:03:00.0/class=0x07zz00\n"} << "Befund: kein Parallelport gefunden";
    // All three names are passed over: one too large, one with a leading zero, one not a number.
    QTest::newRow("ports of absurd numbers are passed over")
        << kAnna + QStringList{"dev/parport99999999=", "dev/parport007=", "dev/parportX="} << "Befund: kein Parallelport gefunden";
    // The tree holds one empty folder and no /proc, yet the check still reaches its finding.
    QTest::newRow("an empty machine") << QStringList{"etc/"} << "Befund: kein Parallelport gefunden";
}

// hasLine collapses the aligning spaces after a colon and trims each line, so the rows are written
// with single spaces.
void TestCheckInput::badInput()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, line);

    const Checked checked = runCheck(entries);
    QCOMPARE(checked.status, 1);
    QVERIFY2(hasLine(checked.text, line), qPrintable("no line starting \"" + line + "\" in:\n" + checked.text));
}

// withGroup names group 7 in /etc/group. The devices' "0660 0 7" sets the node's group to 7, so
// the name shows up in the device line.
void TestCheckInput::outsideTexts_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("line"); // what one line of the report must start with

    const QStringList claimed{"/dev/parport0 0660 0 7 claimed"};
    const auto withGroup = [](const QString &name) {
        return replaced(kAnna, "etc/group", "etc/group=root:x:0:\n" + name + ":x:7:\nanna:x:1000:\n") + port0();
    };
    // ESC shows as \e and BEL as \a, so the terminal gets no sequence to run.
    QTest::newRow("an escape sequence in a group name")
        << withGroup("lp\x1b]0;PWNED\a\x1b[31m") << claimed
        << "Gerät: /dev/parport0 (crw-rw----, Besitzer root, Gruppe lp\\e]0;PWNED\\a\\e[31m)";
    // The outcome "denied" makes the open refused, which brings out the usermod advice. The name
    // is single-quoted, so the ';' stays part of it.
    QTest::newRow("a group name with a command in it, in the advice")
        << withGroup("lp;reboot") << QStringList{"/dev/parport0 0660 0 7 denied"}
        << "Abhilfe: sudo usermod -aG 'lp;reboot' anna";
    // A name is cut to check::kMostName characters and an ellipsis.
    QTest::newRow("a group name of 5 000 characters")
        << withGroup(QString(5000, u'g')) << claimed
        << "Gerät: /dev/parport0 (crw-rw----, Besitzer root, Gruppe " + QString(int(check::kMostName), u'g') + "…)";
    QTest::newRow("an escape sequence in a user name")
        << replaced(kAnna, "etc/passwd", "etc/passwd=anna\x1b[2J:x:1000:1000::/home/anna:/bin/sh\n") + port0()
        << claimed << "Benutzer: anna\\e[2J (uid 1000)";
    QTest::newRow("an escape sequence in the comm of a holder")
        << kAnna + port0() + QStringList{"proc/42/fd/3->/dev/parport0", "proc/42/comm=evil\x1b]0;PWNED\a\n"}
        << QStringList{"/dev/parport0 0660 0 7 busy"}
        << "Befund: das Programm evil\\e]0;PWNED\\a (PID 42) hat /dev/parport0 offen";
    const QString modes = QStringLiteral("proc/sys/dev/parport/parport0/modes");
    // The "latin1:" prefix writes the bytes 0xff 0xfe 0x01 as they are, which is not valid UTF-8.
    // They must appear as \x escapes.
    QTest::newRow("a binary modes file")
        << replaced(kAnna + port0(), modes, modes + QString::fromLatin1("=latin1:PCSPP,\xff\xfe\x01" "BIN\n")) << claimed
        << "Betriebsarten: Standard, '\\xff\\xfe\\x01BIN'";
    // 'x' takes one byte and each 'ä' two in UTF-8, so byte 40 falls inside an 'ä'. The expected
    // text keeps 40 characters, 'x' and 39 'ä', like the 40 'x' of the cut garbage value.
    QTest::newRow("a mode that byte 40 would cut inside a character")
        << replaced(kAnna + port0(), modes, modes + "=PCSPP,x" + QString(50, u'ä') + u'\n') << claimed
        << "Betriebsarten: Standard, 'x" + QString(39, u'ä') + "…'";
    // The line is matched only on its start; terminalTrouble then checks that the list's line
    // stays within check::kMostLine.
    QTest::newRow("400 000 modes")
        << replaced(kAnna + port0(), modes, modes + "=PCSPP," + QString("EPP,").repeated(400000) + u'\n') << claimed
        << "Betriebsarten: Standard, EPP, EPP, EPP";
    // No devices are passed; the adapter is found through its node and its sysfs folder alone.
    QTest::newRow("an escape sequence in a USB adapter's product")
        << kAnna + QStringList{"dev/usb/lp0=", "sys/class/usbmisc/lp0/device/",
                               "sys/class/usbmisc/lp0/product=USB\x1b[5mPrinter\n"}
        << QStringList{} << "Befund: /dev/usb/lp0 (USB\\e[5mPrinter) ist ein USB-Druckeradapter";
}

// After the line, the raw report must pass terminalTrouble: valid UTF-8, no control characters but
// line ends, and bounded lines.
void TestCheckInput::outsideTexts()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, devices);
    QFETCH(QString, line);

    const Checked checked = runCheck(entries, devices);
    QVERIFY2(hasLine(checked.text, line), qPrintable("no line starting \"" + line + "\" in:\n" + checked.text));
    const QString trouble = terminalTrouble(checked.raw);
    // The failure message shows only the report's first 4000 characters, as the report of the 400
    // 000 modes can be long.
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble + " in:\n" + checked.text.left(4000)));
}

QTEST_GUILESS_MAIN(TestCheckInput)
#include "tst_check_input.moc"
