// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The port check on prepared folders: the causes no virtual PC can show (a
// USB printer adapter, PCI cards without a driver, a group added but not yet
// active, two ports with one usable) and bad input of every kind, each with
// the block it must give and the exit status. A fixture cannot hold a port,
// so the claims that need one are answered by the test; every other claim is
// the reader's own, on the fixture's files.
#include "check/check_report.h"
#include "check/machine_reader.h"
#include "check/port_check.h"
#include "check/shown_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QStringDecoder>

#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Step = check::ClaimOutcome::Step;

// A user anna (uid 1000) whose session has only her own group.
const QStringList kAnna{
    "proc/self/status=Name:\tvelkan\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\nGroups:\t1000 \n",
    "etc/passwd=root:x:0:0:root:/root:/bin/bash\nanna:x:1000:1000:Anna:/home/anna:/bin/bash\n",
    "etc/group=root:x:0:\nlp:x:7:\nanna:x:1000:\n",
    "proc/modules=ppdev 24576 0 - Live 0x0\nparport_pc 40960 0 - Live 0x0\nparport 73728 2 ppdev,parport_pc, Live 0x0\n",
};

// A port the kernel drives at 0x378 with interrupt 7, its device given to lp.
QStringList port0(const QString &device = "dev/parport0->/dev/null")
{
    return {"proc/sys/dev/parport/parport0/base-addr=888\t1912\n", "proc/sys/dev/parport/parport0/irq=7\n",
            "proc/sys/dev/parport/parport0/dma=-1\n", "proc/sys/dev/parport/parport0/modes=PCSPP,TRISTATE,EPP\n",
            "proc/sys/dev/parport/parport0/devices/active=none\n", device};
}

// Builds the tree: "path=text" a file (written as UTF-8, or byte for byte
// where the text begins "latin1:"), "path->target" a link, "path/" a folder,
// "path|fifo" a FIFO.
void build(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (const qsizetype arrow = entry.indexOf(QStringLiteral("->")); arrow > 0) {
            const QString path = root + u'/' + entry.left(arrow);
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(QFile::link(entry.mid(arrow + 2), path) || ::symlink(qPrintable(entry.mid(arrow + 2)), qPrintable(path)) == 0);
        } else if (const qsizetype equals = entry.indexOf(u'='); equals > 0) {
            const QString path = root + u'/' + entry.left(equals);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QString text = entry.mid(equals + 1);
            file.write(text.startsWith(QLatin1String("latin1:")) ? text.mid(7).toLatin1() : text.toUtf8());
        } else if (entry.endsWith(QStringLiteral("|fifo"))) {
            const QString path = root + u'/' + entry.chopped(5);
            QDir().mkpath(QFileInfo(path).path());
            QCOMPARE(::mkfifo(qPrintable(path), 0600), 0);
        } else if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(root + u'/' + entry));
        } else {
            QFAIL(qPrintable("a fixture entry of no kind: " + entry));
        }
    }
}

// The devices a fixture stands in for: "PATH MODE OWNER GROUP OUTCOME", the
// outcome claimed, denied (the open refused) or busy (the exclusive
// registration refused).
class FixtureDevices final : public check::MachineReader {
public:
    FixtureDevices(const QString &root, const QStringList &devices)
        : MachineReader(root.toStdString(), std::chrono::milliseconds(300))
    {
        for (const QString &device : devices) {
            const QStringList parts = device.split(u' ');
            const std::string path = parts.value(0).toStdString();
            m_nodes[path] = {check::NodeStatus::Kind::CharacterDevice, parts.value(1).toUInt(nullptr, 8),
                             parts.value(2).toUInt(), parts.value(3).toUInt(), 0};
            const QString outcome = parts.value(4);
            m_claims[path] = outcome == QLatin1String("claimed") ? check::ClaimOutcome{Step::Claimed, 0}
                             : outcome == QLatin1String("denied") ? check::ClaimOutcome{Step::Open, EACCES}
                                                                  : check::ClaimOutcome{Step::Exclusive, ENXIO};
        }
    }
    check::NodeStatus status(const std::string &path) const override
    {
        const auto found = m_nodes.find(path);
        return found == m_nodes.end() ? MachineReader::status(path) : found->second;
    }
    std::vector<check::ClaimOutcome> claimAll(const std::vector<std::string> &paths,
                                              std::chrono::steady_clock::time_point deadline) const override
    {
        // The answered claims as the reader would give them, in time or not
        // tried; the others the reader's own.
        std::vector<std::string> others;
        for (const std::string &path : paths)
            if (m_claims.count(path) == 0)
                others.push_back(path);
        const std::vector<check::ClaimOutcome> own = MachineReader::claimAll(others, deadline);
        std::vector<check::ClaimOutcome> outcomes;
        auto next = own.begin();
        for (const std::string &path : paths) {
            const auto found = m_claims.find(path);
            if (found == m_claims.end()) {
                outcomes.push_back(*next++);
            } else if (std::chrono::steady_clock::now() < deadline) {
                ++m_claimsMade;
                outcomes.push_back(found->second);
            } else {
                outcomes.push_back({Step::NotTried, 0});
            }
        }
        return outcomes;
    }
    [[nodiscard]] int claimsMade() const { return m_claimsMade; }

private:
    std::map<std::string, check::NodeStatus> m_nodes;
    std::map<std::string, check::ClaimOutcome> m_claims;
    mutable int m_claimsMade = 0;
};

struct Checked {
    QString text;
    int status = -1;
    bool hardware = false;
    QString findings;
    QByteArray raw; // the report's bytes as they reach the terminal
};

Checked runCheck(const QStringList &entries, const QStringList &devices = {})
{
    QTemporaryDir root;
    build(root.path(), entries);
    const FixtureDevices machine(root.path(), devices);
    const check::Report report = check::PortCheck(machine).run();
    const std::string text = check::reportText(report);
    return {QString::fromStdString(text), report.status(), report.portHardwareSeen,
            QString::fromStdString(check::findingsText(report)), QByteArray::fromStdString(text)};
}

// Whether one line of `text` starts with `line`, the spaces that align the
// facts counted as one.
bool hasLine(const QString &text, const QString &line)
{
    QString aligned = text;
    aligned.replace(QRegularExpression(QStringLiteral(":  +")), QStringLiteral(": "));
    const QStringList lines = aligned.split(u'\n');
    return std::any_of(lines.begin(), lines.end(), [&line](const QString &l) { return l.trimmed().startsWith(line); });
}

// What a terminal must never get: bytes that are no UTF-8, a control
// character other than the line ends, a line beyond its bound. Empty when
// the report has none of them.
QString terminalTrouble(const QByteArray &raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(raw);
    if (decoder.hasError())
        return QStringLiteral("invalid UTF-8");
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            return QStringLiteral("the control character U+%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    for (const QString &line : text.split(u'\n'))
        if (std::size_t(line.size()) > check::kMostLine + 1)
            return QStringLiteral("a line of %1 characters").arg(line.size());
    return {};
}

// Entries with the one whose path is `path` left out or replaced by `entry`.
QStringList replaced(QStringList entries, const QString &path, const QString &entry = {})
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&path](const QString &e) {
                                     return e.startsWith(path + u'=') || e.startsWith(path + QLatin1String("->")) ||
                                            e == path + u'/';
                                 }),
                  entries.end());
    if (!entry.isEmpty())
        entries.append(entry);
    return entries;
}

const QString kUsbModules = QStringLiteral(
    "proc/modules=usblp 24576 0 - Live 0x0\nppdev 24576 0 - Live 0x0\nparport_pc 40960 0 - Live 0x0\n"
    "parport 73728 2 ppdev,parport_pc, Live 0x0\n");

} // namespace

class TestPortCheck : public QObject {
    Q_OBJECT

private slots:
    void machines_data();
    void machines();
    void badInput_data();
    void badInput();
    void blockingDevice();
    void outsideTexts_data();
    void outsideTexts();
    void advice_data();
    void advice();
    void manyPorts_data();
    void manyPorts();
};

void TestPortCheck::machines_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("report"); // the whole report
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hardware"); // worth a box where the tool fell back

    const QStringList port1{"proc/sys/dev/parport/parport1/base-addr=632\t0\n", "proc/sys/dev/parport/parport1/irq=-1\n",
                            "proc/sys/dev/parport/parport1/dma=-1\n", "proc/sys/dev/parport/parport1/modes=PCSPP\n",
                            "dev/parport1->/dev/null"};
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

    const Checked checked = runCheck(entries, devices);
    QCOMPARE(checked.text, report);
    QCOMPARE(checked.status, status);
    QCOMPARE(checked.hardware, hardware);
}

void TestPortCheck::badInput_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("line"); // what one line of the report must hold

    const QStringList good = kAnna + port0();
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
    QTest::newRow("/proc/modules a FIFO that nobody writes")
        << replaced(good, "proc/modules", "proc/modules|fifo") << "Module: unbekannt (/proc/modules: keine gewöhnliche Datei (EINVAL))";
    QTest::newRow("/proc/self/status missing")
        << replaced(good, "proc/self/status") << "Benutzer: unbekannt (/proc/self/status: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    QTest::newRow("/proc/self/status garbage")
        << replaced(good, "proc/self/status", "proc/self/status=Uid:\tviele\nGid:\n") << "Benutzer: unbekannt (/proc/self/status: keine Uid- oder Gid-Zeile)";
    QTest::newRow("/etc/group missing")
        << replaced(good, "etc/group") << "Gruppen: unbekannt (/etc/group: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    QTest::newRow("/etc/passwd garbage: the user has no name")
        << replaced(good, "etc/passwd", "etc/passwd=:::\n\x01\x02\n") << "Benutzer: $USER (uid 1000), Gruppen: anna";
    QTest::newRow("base-addr missing")
        << replaced(good, sysctl + "base-addr") << "Adresse: unbekannt (/proc/sys/dev/parport/parport0/base-addr: Datei oder Verzeichnis nicht vorhanden (ENOENT))";
    QTest::newRow("base-addr empty")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=\n") << "Adresse: unbekannt (/proc/sys/dev/parport/parport0/base-addr ist leer)";
    QTest::newRow("base-addr garbage")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=0x378 zwei\n") << "Adresse: unbekannt (base-addr: '0x378 zwei')";
    QTest::newRow("base-addr absurd")
        << replaced(good, sysctl + "base-addr", sysctl + "base-addr=99999999999999999999999 0\n") << "Adresse: unbekannt (base-addr: '99999999999999999999999 0')";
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
    QTest::newRow("dma garbage")
        << replaced(good, sysctl + "dma", sysctl + "dma=\x7f\x01\n") << "DMA: unbekannt (dma: '";
    QTest::newRow("modes empty")
        << replaced(good, sysctl + "modes", sysctl + "modes=,,\n") << "Betriebsarten: unbekannt (modes ist leer)";
    QTest::newRow("modes unknown")
        << replaced(good, sysctl + "modes", sysctl + "modes=PCSPP,WARP\n")
        << "Betriebsarten: Standard, 'WARP'; nicht bidirektional (das Einlesen liest nur die Statusleitungen)";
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
    QTest::newRow("the device node a character device of another kind")
        << good << "Befund: /dev/parport0 ist kein Parallelport von ppdev (ENOTTY)";
    QTest::newRow("the device node missing, ppdev not loaded")
        << replaced(replaced(good, "dev/parport0"), "proc/modules", "proc/modules=parport_pc 1 0 - Live 0x0\nparport 1 1 parport_pc, Live 0x0\n")
        << "Befund: kein Gerät /dev/parport0: der Treiber ppdev ist nicht geladen";
    QTest::newRow("a PCI card whose ids cannot be read")
        << kAnna + QStringList{"sys/bus/pci/devices/0000:03:00.0/class=0x070100\n", "sys/bus/pci/devices/0000:03:00.0/vendor=Hersteller\n"}
        << "Befund: die PCI-Karte 0000:03:00.0 (Parallelport) hat keinen Treiber; ihre Kennung (vendor, device) ist nicht lesbar";
    QTest::newRow("a PCI class of garbage is passed over")
        << kAnna + QStringList{"sys/bus/pci/devices/0000:03:00.0/class=0x07zz00\n"} << "Befund: kein Parallelport gefunden";
    QTest::newRow("ports of absurd numbers are passed over")
        << kAnna + QStringList{"dev/parport99999999=", "dev/parport007=", "dev/parportX="} << "Befund: kein Parallelport gefunden";
    QTest::newRow("an empty machine") << QStringList{"etc/"} << "Befund: kein Parallelport gefunden";
}

void TestPortCheck::badInput()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, line);

    const Checked checked = runCheck(entries);
    QCOMPARE(checked.status, 1);
    QVERIFY2(hasLine(checked.text, line), qPrintable("no line starting \"" + line + "\" in:\n" + checked.text));
}

void TestPortCheck::blockingDevice()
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

void TestPortCheck::outsideTexts_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("line"); // what one line of the report must start with

    const QStringList claimed{"/dev/parport0 0660 0 7 claimed"};
    const auto withGroup = [](const QString &name) {
        return replaced(kAnna, "etc/group", "etc/group=root:x:0:\n" + name + ":x:7:\nanna:x:1000:\n") + port0();
    };
    QTest::newRow("an escape sequence in a group name")
        << withGroup("lp\x1b]0;PWNED\a\x1b[31m") << claimed
        << "Gerät: /dev/parport0 (crw-rw----, Besitzer root, Gruppe lp\\e]0;PWNED\\a\\e[31m)";
    QTest::newRow("a group name with a command in it, in the advice")
        << withGroup("lp;reboot") << QStringList{"/dev/parport0 0660 0 7 denied"}
        << "Abhilfe: sudo usermod -aG 'lp;reboot' anna";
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
    QTest::newRow("a binary modes file")
        << replaced(kAnna + port0(), modes, modes + QString::fromLatin1("=latin1:PCSPP,\xff\xfe\x01" "BIN\n")) << claimed
        << "Betriebsarten: Standard, '\\xff\\xfe\\x01BIN'";
    QTest::newRow("a mode that byte 40 would cut inside a character")
        << replaced(kAnna + port0(), modes, modes + "=PCSPP,x" + QString(50, u'ä') + u'\n') << claimed
        << "Betriebsarten: Standard, 'x" + QString(39, u'ä') + "…'";
    QTest::newRow("400 000 modes")
        << replaced(kAnna + port0(), modes, modes + "=PCSPP," + QString("EPP,").repeated(400000) + u'\n') << claimed
        << "Betriebsarten: Standard, EPP, EPP, EPP";
    QTest::newRow("an escape sequence in a USB adapter's product")
        << kAnna + QStringList{"dev/usb/lp0=", "sys/class/usbmisc/lp0/device/",
                               "sys/class/usbmisc/lp0/product=USB\x1b[5mPrinter\n"}
        << QStringList{} << "Befund: /dev/usb/lp0 (USB\\e[5mPrinter) ist ein USB-Druckeradapter";
}

void TestPortCheck::outsideTexts()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, devices);
    QFETCH(QString, line);

    const Checked checked = runCheck(entries, devices);
    QVERIFY2(hasLine(checked.text, line), qPrintable("no line starting \"" + line + "\" in:\n" + checked.text));
    const QString trouble = terminalTrouble(checked.raw);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble + " in:\n" + checked.text.left(4000)));
}

void TestPortCheck::advice_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("line");      // what one line of the report must start with
    QTest::addColumn<QString>("forbidden"); // what the report must not hold anywhere

    const QStringList root{
        "proc/self/status=Uid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\nGroups:\t0\n",
        "etc/passwd=root:x:0:0:root:/root:/bin/bash\n",
        "etc/group=root:x:0:\nlp:x:7:\n",
        "proc/modules=lp 1 0 - Live 0x0\n",
    };
    const QString irq = QStringLiteral("proc/sys/dev/parport/parport0/irq");
    QTest::newRow("as root, a port without interrupt")
        << replaced(root + port0(), irq, irq + "=-1\n") << QStringList{"/dev/parport0 0660 0 7 claimed"}
        << "Abhilfe: modprobe -r ppdev parport_pc && modprobe parport_pc && modprobe ppdev" << "sudo";
    QTest::newRow("as root, a busy port")
        << root + port0() << QStringList{"/dev/parport0 0660 0 7 busy"} << "Abhilfe: fuser -v /dev/parport0"
        << "sudo";
    QTest::newRow("as root, no port") << root << QStringList{} << "Abhilfe: modprobe parport_pc" << "sudo";

    const QStringList noModules = replaced(kAnna, "proc/modules");
    QTest::newRow("a kernel without modules, no port")
        << noModules << QStringList{} << "Befund: kein Parallelport gefunden; dieser Kernel lädt keine Module"
        << "modprobe";
    QTest::newRow("a kernel without modules, a port without interrupt")
        << replaced(noModules + port0(), irq, irq + "=-1\n") << QStringList{"/dev/parport0 0660 0 7 denied"}
        << "Befund: kein Interrupt" << "modprobe";
    QTest::newRow("a kernel without modules, the device missing")
        << noModules + replaced(port0(), "dev/parport0") << QStringList{}
        << "Befund: kein Gerät /dev/parport0; dieser Kernel lädt keine Module" << "modprobe";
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
    QVERIFY2(hasLine(checked.text, line), qPrintable("no line starting \"" + line + "\" in:\n" + checked.text));
    QVERIFY2(!checked.text.contains(forbidden), qPrintable(checked.text));
    // Where no port is usable, the last advice is the one that works everywhere.
    QVERIFY2(checked.status == 0 || checked.text.endsWith(QStringLiteral("velkan --port=sim\n")), qPrintable(checked.text));
}

void TestPortCheck::manyPorts_data()
{
    QTest::addColumn<int>("limit"); // ms for the claims of all ports
    QTest::addColumn<int>("claims");
    QTest::addColumn<QString>("access"); // the access fact of every port

    QTest::newRow("time enough: every port claimed once") << 1500 << 1000 << "Zugriff: belegt";
    QTest::newRow("no time left: no port claimed") << 0 << 0 << "Zugriff: nicht geprüft: die Zeit der Prüfung ist um";
}

void TestPortCheck::manyPorts()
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

QTEST_GUILESS_MAIN(TestPortCheck)
#include "tst_port_check.moc"
