// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The two halves of the power cut in the virtual PC (vm_power_cut.sh), run as
// root on the offscreen platform with the virtual PC's own disk mounted at
// $VELKAN_VM_DISK_MOUNT:
//
//   power_cut_driver record
//     the input window on /dev/parport0 records at 5 ms, with its state folder
//     on that disk; after two seconds of it, it is saved through the dialog to
//     gespeichert.csv there ("VELKAN-CUT saved BYTES SHA256"), and the
//     recording goes on, saying every 100 ms how far it is ("VELKAN-CUT rows
//     N ms ELAPSED") and once "VELKAN-CUT-READY", until the host ends the
//     virtual PC. Only what was synced reaches the disk before the cut: the
//     kernel's periodic writeback is turned off.
//
//   power_cut_driver check BYTES SHA256
//     after the next boot: the saved file is there whole.
#include "file_dialog_driver.h"
#include "port/ppdev_port.h"
#include "toolkit/application.h"
#include "toolkit/paint/picture_style.h"
#include "windows_fixture.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kIntervalMs = 5;
constexpr int kMsBeforeSave = 2000;      // of recording
constexpr int kProgressMs = 100;
constexpr int kReadyAfterMs = 1000;      // of recording after the save
constexpr int kLongestWaitMs = 180'000;  // for the cut

const QString kSavedName = QStringLiteral("gespeichert.csv");

[[noreturn]] void fail(const QString &message)
{
    std::printf("power_cut_driver: FAIL: %s\n", qPrintable(message));
    std::fflush(stdout);
    std::exit(1);
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString diskFolder()
{
    const QString mount = qEnvironmentVariable("VELKAN_VM_DISK_MOUNT");
    if (mount.isEmpty() || !QDir(mount).exists())
        fail(QStringLiteral("no disk of its own (VELKAN_VM_DISK_MOUNT)"));
    return mount;
}

void writeSetting(const char *path, const char *value)
{
    std::FILE *file = std::fopen(path, "w");
    if (!file || std::fputs(value, file) < 0 || std::fclose(file) != 0)
        fail(QStringLiteral("cannot set %1").arg(QString::fromLatin1(path)));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

int record(const QString &folder)
{
    // Dirty pages stay in memory until something syncs them.
    writeSetting("/proc/sys/vm/dirty_writeback_centisecs", "0");
    writeSetting("/proc/sys/vm/dirty_expire_centisecs", "360000");
    qputenv("XDG_STATE_HOME", QDir(folder).filePath(QStringLiteral("state")).toLocal8Bit());

    auto opened = port::PpdevPort::open("/dev/parport0");
    if (!opened.port)
        fail(QStringLiteral("cannot open /dev/parport0"));
    port::ScopedBackend installed(*opened.port);
    MessageBoxWatcher boxes;
    forms::Shell shell;
    shell.form1().show();
    child<QAction>(shell.form1(), "Eingabe1")->trigger();
    TForm2 &form2 = shell.form2();
    auto *interval = child<QComboBox>(form2, "ComboBox_Intervall");
    interval->setCurrentIndex(interval->findData(kIntervalMs));
    auto *table = child<QTableView>(form2, "Tabelle");
    const auto rows = [table] { return table->model()->rowCount(); };
    const auto elapsedOfLast = [table, rows] {
        return table->model()->index(rows() - 1, 1).data().toLongLong();
    };

    QTest::mouseClick(child<QPushButton>(form2, "Btn_Aufzeichnen"), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return rows() > 0 && elapsedOfLast() >= kMsBeforeSave; }, 60'000))
        fail(QStringLiteral("only %1 rows after a minute").arg(rows()));

    const QString saved = QDir(folder).filePath(kSavedName);
    FileDialogDriver dialogs;
    dialogs.setName(saved);
    QTest::mouseClick(child<QPushButton>(form2, "Btn_Speichern"), Qt::LeftButton);
    const QByteArray bytes = fileBytes(saved);
    if (dialogs.dialogsSeen() != 1 || bytes.isEmpty())
        fail(QStringLiteral("the save made no file (%1 dialogs, boxes: %2)")
                 .arg(dialogs.dialogsSeen())
                 .arg(boxes.boxes().isEmpty() ? QString() : boxes.boxes().constLast().text));
    say(QStringLiteral("VELKAN-CUT saved %1 %2").arg(bytes.size()).arg(QString::fromLatin1(sha256(bytes))));

    QElapsedTimer since;
    since.start();
    bool ready = false;
    while (since.elapsed() < kLongestWaitMs) {
        QTest::qWait(kProgressMs);
        say(QStringLiteral("VELKAN-CUT rows %1 ms %2").arg(rows()).arg(elapsedOfLast()));
        if (!ready && since.elapsed() >= kReadyAfterMs) {
            say(QStringLiteral("VELKAN-CUT-READY"));
            ready = true;
        }
        if (!boxes.boxes().isEmpty())
            fail(QStringLiteral("a box while recording: ") + boxes.boxes().constLast().text);
    }
    fail(QStringLiteral("the virtual PC was not cut"));
}

int check(const QString &folder, const QStringList &arguments)
{
    if (arguments.size() != 2)
        fail(QStringLiteral("usage: power_cut_driver check BYTES SHA256"));
    const QByteArray bytes = fileBytes(QDir(folder).filePath(kSavedName));
    if (bytes.size() != arguments[0].toLongLong() || sha256(bytes) != arguments[1].toLatin1())
        fail(QStringLiteral("the file saved before the cut is not whole: %1 bytes, %2 before")
                 .arg(bytes.size())
                 .arg(arguments[0]));
    say(QStringLiteral("power_cut_driver: the saved file is whole, %1 bytes").arg(bytes.size()));
    say(QStringLiteral("power_cut_driver: PASS"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    toolkit::Application application(argc, argv);
    toolkit::PictureStyle::install();
    QStringList arguments = application.arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (mode == u"record")
        return record(diskFolder());
    if (mode == u"check")
        return check(diskFolder(), arguments);
    fail(QStringLiteral("usage: power_cut_driver record | check BYTES SHA256"));
}
