// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// What the output window tells of the port at start: the warning box when
// "auto" found parallel-port devices but could use none, or when the check of
// the fallback found something that could become a port, with the check's
// findings; no box otherwise; and the port's name in the tooltip of the
// "Portstatus" area.
#include "port/port_choice.h"
#include "start.h"
#include "test_main.h"
#include "windows_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The reasons the port layer gives for a busy and a forbidden device.
const char *const kBusy = "belegt von einem anderen Programm oder vom Druckertreiber lp "
                          "(sudo modprobe -r lp gibt den Port frei)";
const char *const kForbidden = "Zugriff verweigert; den Benutzer in die Gruppe lp aufnehmen "
                               "(sudo usermod -aG lp $USER) und neu anmelden";

// The check's report where "auto" fell back: "" none, "lp" the printer driver
// holds the port, "board" a board port without its driver, "usb" only a USB
// printer adapter, which can never become a port.
check::Report fallbackReport(const QString &kind)
{
    check::Report report;
    report.system.title = "System";
    if (kind == QLatin1String("lp")) {
        report.portHardwareSeen = true;
        report.ports.push_back({"Parallelport parport0", {{"Zugriff", "belegt"}},
                                {{"der Druckertreiber lp hält den Port", {"sudo modprobe -r lp"}}}});
    } else if (kind == QLatin1String("board")) {
        report.portHardwareSeen = true;
        report.system.findings.push_back({"ein Parallelport der Hauptplatine (00:03) hat keinen Treiber",
                                          {"sudo modprobe parport_pc", "sudo modprobe ppdev"}});
    } else if (kind == QLatin1String("usb")) {
        report.system.findings.push_back({"/dev/usb/lp0 ist ein USB-Druckeradapter", {}});
    }
    return report;
}

} // namespace

class TestPortNotice : public QObject {
    Q_OBJECT

private slots:
    void notice_data();
    void notice();
};

void TestPortNotice::notice_data()
{
    QTest::addColumn<QString>("setting");      // for choosePort; empty: the choice below
    QTest::addColumn<QStringList>("portNodes"); // links to /dev/null in the device folder
    QTest::addColumn<QString>("name");          // of a choice made here
    QTest::addColumn<QStringList>("unusable");  // device, reason, device, reason...
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QStringList>("boxLines"); // DIR stands for the device folder; empty: no box
    QTest::addColumn<QString>("fallback");     // the check's report, as fallbackReport() names it

    QTest::newRow("--port=sim: no box") << "sim" << QStringList{} << "" << QStringList{}
                                        << "Port: simuliert" << QStringList{} << QString();
    QTest::newRow("auto without any device: no box")
        << "auto" << QStringList{} << "" << QStringList{} << "Port: simuliert" << QStringList{} << QString();
    QTest::newRow("auto, devices that are no ports")
        << "auto" << QStringList{"parport0", "parport1"} << "" << QStringList{}
        << "Port: simuliert"
        << QStringList{"Kein Parallelport lässt sich benutzen:", "DIR/parport0: kein Parallelport",
                       "DIR/parport1: kein Parallelport", "",
                       "Das Programm benutzt den simulierten Port."} << QString();
    QTest::newRow("auto, one busy and one forbidden")
        << "" << QStringList{} << "simuliert"
        << QStringList{"/dev/parport0", kBusy, "/dev/parport1", kForbidden} << "Port: simuliert"
        << QStringList{"Kein Parallelport lässt sich benutzen:",
                       QStringLiteral("/dev/parport0: ") + kBusy,
                       QStringLiteral("/dev/parport1: ") + kForbidden, "",
                       "Das Programm benutzt den simulierten Port."} << QString();
    QTest::newRow("a device in use: no box")
        << "" << QStringList{} << "/dev/parport0" << QStringList{} << "Port: /dev/parport0"
        << QStringList{} << QString();
    QTest::newRow("auto, a busy device, with the check's findings")
        << "" << QStringList{} << "simuliert" << QStringList{"/dev/parport0", kBusy} << "Port: simuliert"
        << QStringList{"Kein Parallelport lässt sich benutzen:", QStringLiteral("/dev/parport0: ") + kBusy, "",
                       "Die Prüfung (velkan --check) fand:", "Parallelport parport0",
                       "  Befund: der Druckertreiber lp hält den Port", "    Abhilfe: sudo modprobe -r lp", "",
                       "Das Programm benutzt den simulierten Port."}
        << "lp";
    QTest::newRow("auto without a device, a board port without its driver: a box")
        << "" << QStringList{} << "simuliert" << QStringList{} << "Port: simuliert"
        << QStringList{"Kein Parallelport lässt sich benutzen.", "", "Die Prüfung (velkan --check) fand:", "System",
                       "  Befund: ein Parallelport der Hauptplatine (00:03) hat keinen Treiber",
                       "    Abhilfe: sudo modprobe parport_pc", "    Abhilfe: sudo modprobe ppdev", "",
                       "Das Programm benutzt den simulierten Port."}
        << "board";
    QTest::newRow("auto without a device, only a USB printer adapter: no box")
        << "" << QStringList{} << "simuliert" << QStringList{} << "Port: simuliert" << QStringList{} << "usb";
}

void TestPortNotice::notice()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, portNodes);
    QFETCH(QString, name);
    QFETCH(QStringList, unusable);
    QFETCH(QString, tooltip);
    QFETCH(QStringList, boxLines);
    QFETCH(QString, fallback);

    QTemporaryDir devices;
    QVERIFY(devices.isValid());
    for (const QString &node : portNodes)
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), devices.filePath(node)));
    port::PortChoice choice;
    if (!setting.isEmpty()) {
        choice = port::choosePort(setting.toStdString(), devices.path().toStdString());
    } else {
        choice.name = name.toStdString();
        for (qsizetype i = 0; i + 1 < unusable.size(); i += 2)
            choice.unusable.push_back({unusable[i].toStdString(), unusable[i + 1].toStdString()});
    }

    Windows w;
    QVERIFY(w.ready());
    announcePort(choice, w.form1, fallbackReport(fallback));

    // The box comes from the event loop, after the start.
    QVERIFY(w.boxes.boxes().isEmpty());
    if (boxLines.isEmpty()) {
        QTest::qWait(50);
        QVERIFY(w.boxes.boxes().isEmpty());
    } else {
        QTRY_COMPARE(w.boxes.boxes().size(), 1);
        const MessageBoxWatcher::Box &box = w.boxes.boxes().front();
        QCOMPARE(box.caption, toolkit::Application::title());
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.text.split(u'\n'),
                 boxLines.replaceInStrings(QStringLiteral("DIR"), devices.path()));
    }
    for (const char *part : {"Bevel1", "Label5", "Label1", "Label2"}) {
        auto *widget = w.form1.findChild<QWidget *>(QLatin1String(part));
        QVERIFY2(widget, part);
        QCOMPARE(widget->toolTip(), tooltip);
    }
    // The window goes on as before: the status still shows the byte read back.
    QCOMPARE(w.form1.findChild<QWidget *>(QStringLiteral("Label1"))->property("text").toString(),
             QStringLiteral("0"));
}

VELKAN_TEST_MAIN(TestPortNotice)
#include "tst_port_notice.moc"
