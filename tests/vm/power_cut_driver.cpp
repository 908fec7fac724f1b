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
//   power_cut_driver check BYTES SHA256 ELAPSED
//     after the next boot: the saved file is there whole; the recording's
//     journal is left for the next start, every row in it sound, the saved
//     rows its first ones, and it reaches to at most a second before ELAPSED,
//     the last time the recording reported before the cut.
#include "file_dialog_driver.h"
#include "port/ppdev_port.h"
#include "recording/journal/journal.h"
#include "recording/journal/journal_reader.h"
#include "toolkit/process/application.h"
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
constexpr int kMostLostMs = 1000;        // of the recording before the cut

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

// The rows of the saved .csv file, each as its fields.
QList<QStringList> csvRows(const QByteArray &bytes)
{
    QList<QStringList> rows;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (const QByteArray line = lines[i].trimmed(); !line.isEmpty())
            rows << QString::fromUtf8(line).split(u';');
    return rows;
}

// Why the journal's rows are not a sound recording, or nothing.
QString rowProblem(const std::vector<recording::Sample> &rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const recording::Sample &row = rows[i];
        const QString where = QStringLiteral("row %1: ").arg(i + 1);
        if ((row.elapsedUs / 1000) < 0 || (i > 0 && (row.elapsedUs / 1000) < (rows[i - 1].elapsedUs / 1000)))
            return where + QStringLiteral("time %1 ms").arg((row.elapsedUs / 1000));
        if (row.msOfDay < 0 || row.msOfDay >= 24 * 3600 * 1000)
            return where + QStringLiteral("time of day %1").arg(row.msOfDay);
        if (row.data != -1)
            return where + QStringLiteral("a data byte, though the lines stayed outputs");
        if ((row.carries & recording::kCarriesControl) == 0 || row.control != rows[0].control)
            return where + QStringLiteral("control register %1").arg(row.control);
        if (i > 0 && row.ackPulses < rows[i - 1].ackPulses)
            return where + QStringLiteral("the ACK count went back");
    }
    return {};
}

int check(const QString &folder, const QStringList &arguments)
{
    if (arguments.size() != 3)
        fail(QStringLiteral("usage: power_cut_driver check BYTES SHA256 ELAPSED"));
    const QByteArray bytes = fileBytes(QDir(folder).filePath(kSavedName));
    if (bytes.size() != arguments[0].toLongLong() || sha256(bytes) != arguments[1].toLatin1())
        fail(QStringLiteral("the file saved before the cut is not whole: %1 bytes, %2 before")
                 .arg(bytes.size())
                 .arg(arguments[0]));
    say(QStringLiteral("power_cut_driver: the saved file is whole, %1 bytes").arg(bytes.size()));

    const QStringList left = recording::leftJournals(QDir(folder).filePath(QStringLiteral("state/velkan")));
    if (left.size() != 1)
        fail(QStringLiteral("%1 journals left, not one: %2").arg(left.size()).arg(left.join(u' ')));
    try {
        const recording::JournalReader journal(left[0]);
        if (journal.foreign())
            fail(QStringLiteral("the journal is of another version"));
        std::vector<recording::Sample> rows(journal.size());
        if (!journal.read(0, rows))
            fail(QStringLiteral("the journal's rows could not be read"));
        if (rows.empty())
            fail(QStringLiteral("the journal holds no row"));
        if (const QString problem = rowProblem(rows); !problem.isEmpty())
            fail(QStringLiteral("the journal's %1").arg(problem));
        const QList<QStringList> saved = csvRows(bytes);
        if (saved.size() > qsizetype(rows.size()))
            fail(QStringLiteral("%1 rows saved, but only %2 in the journal").arg(saved.size()).arg(rows.size()));
        for (qsizetype i = 0; i < saved.size(); ++i) {
            const recording::Sample &row = rows[std::size_t(i)];
            if (saved[i].size() < 4 || saved[i][0].toLongLong() != i + 1 ||
                saved[i][1].toLongLong() != (row.elapsedUs / 1000) || saved[i][3].toInt() != row.status)
                fail(QStringLiteral("saved row %1 (%2) is not the journal's (%3 ms, %4)")
                         .arg(i + 1)
                         .arg(saved[i].join(u';'))
                         .arg((row.elapsedUs / 1000))
                         .arg(row.status));
        }
        const qint64 reported = arguments[2].toLongLong();
        if ((rows.back().elapsedUs / 1000) < reported - kMostLostMs)
            fail(QStringLiteral("the journal ends at %1 ms, but the recording was at %2 ms before the cut")
                     .arg((rows.back().elapsedUs / 1000))
                     .arg(reported));
        say(QStringLiteral("power_cut_driver: the journal holds %1 rows to %2 ms (%3 ms reported before the "
                           "cut), the %4 saved ones first")
                .arg(rows.size())
                .arg((rows.back().elapsedUs / 1000))
                .arg(reported)
                .arg(saved.size()));
    } catch (const recording::JournalError &error) {
        fail(QStringLiteral("the journal cannot be read: ") + error.message());
    }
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
    fail(QStringLiteral("usage: power_cut_driver record | check BYTES SHA256 ELAPSED"));
}
