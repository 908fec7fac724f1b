// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A save, by the suffix, as an atomic replacement: the folder synced after the
// rename, and failed saves that leave the target as it was and close all
// they opened.
#include "recording/files/atomic_file.h"
#include "file_size_limit.h"
#include "saved_files.h"
#include "small_file_system.h"
#include "test_locale.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using recording::Sample;

Q_DECLARE_METATYPE(std::vector<Sample>)

// The folders synced while a FolderSyncs lives, failing with `error` unless 0.
struct FolderSyncs {
    // Installs sync as the folder sync of recording::AtomicFile and keeps the hook it replaces.
    // The error and the list are static because sync is a plain function with no object, so a
    // second FolderSyncs living at once would overwrite them.
    explicit FolderSyncs(int error)
    {
        s_error = error;
        s_synced.clear();
        m_previous = recording::AtomicFile::setFolderSync(&sync);
    }
    // A copy would put the previous hook back twice, so copying is deleted.
    FolderSyncs(const FolderSyncs &) = delete;
    FolderSyncs &operator=(const FolderSyncs &) = delete;
    // Puts the previous hook back, so later test rows sync folders as before.
    ~FolderSyncs() { recording::AtomicFile::setFolderSync(m_previous); }
    [[nodiscard]] const QStringList &synced() const { return s_synced; }

private:
    // Records which path the descriptor refers to by reading its /proc/self/fd link, then either
    // syncs for real or fails as fsync does, returning -1 with errno set to the chosen error.
    static int sync(int descriptor)
    {
        s_synced << QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(descriptor)).symLinkTarget();
        if (s_error == 0)
            return ::fsync(descriptor);
        errno = s_error;
        return -1;
    }
    static inline int s_error = 0;
    static inline QStringList s_synced;
    recording::AtomicFile::SyncFunction m_previous = nullptr;
};

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void folderSyncedAfterRename_data();
    void folderSyncedAfterRename();
    void failedSaveLeavesTarget_data();
    void failedSaveLeavesTarget();
    void failedSavesUnderFewDescriptors();
};

// Fails every test up front when testLocaleProblem reports anything, since the checks below
// compare German message texts.
void TestAtomicFile::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestAtomicFile::folderSyncedAfterRename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // of the folder's sync
    // Each name gives two rows: one where the folder syncs and one where its sync fails with EIO.
    for (const char *name : {"neu.csv", "neu.xlsx", "link.csv"}) {
        QTest::addRow("%s", name) << name << 0;
        QTest::addRow("%s, the folder's sync fails", name) << name << EIO;
    }
}

void TestAtomicFile::folderSyncedAfterRename()
{
    QFETCH(QString, name);
    QFETCH(int, error);

    QTemporaryDir dir;
    QTemporaryDir elsewhere; // where the link points
    QString target = dir.filePath(name);
    // For the link row, the real file lives in the other folder with a header already in it, and
    // the name in dir is only a symlink to it.
    if (name.startsWith(u"link")) {
        target = elsewhere.filePath(QStringLiteral("ziel.csv"));
        writeFile(target, "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n");
        QVERIFY(QFile::link(target, dir.filePath(name)));
    }
    // The hook is installed only after setup, so only the save's own folder syncs get recorded.
    const FolderSyncs syncs(error);
    const QString message = save(dir.filePath(name), kSamples);
    // The folder that holds the renamed file, not the link's.
    QCOMPARE(syncs.synced(), QStringList{QFileInfo(target).absolutePath()});
    QVERIFY(QFileInfo::exists(target));
    // A failed folder sync still leaves the file in place. The only difference is a message that
    // names the folder and the errno.
    if (error == 0) {
        QCOMPARE(message, QString());
        return;
    }
    QVERIFY2(message.contains(QStringLiteral("ihr Ordner ließ sich nicht auf den Datenträger bringen")) &&
                 message.contains(QStringLiteral("EIO")),
             qPrintable(message));
}

void TestAtomicFile::failedSaveLeavesTarget_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("cause"); // in the message

    // Five failure kinds for each suffix, so ten rows.
    for (const char *suffix : {"csv", "xlsx"}) {
        QTest::addRow("%s: folder missing", suffix) << suffix << "missing folder"
                                                    << "der Ordner ist nicht vorhanden";
        QTest::addRow("%s: target is a folder", suffix) << suffix << "folder" << "Ordner";
        QTest::addRow("%s: disk full", suffix) << suffix << "full" << "Datei zu groß (EFBIG)";
        QTest::addRow("%s: link to /dev/full", suffix) << suffix << "device link"
                                                     << "das Ziel ist keine gewöhnliche Datei";
        QTest::addRow("%s: a named pipe", suffix) << suffix << "pipe" << "das Ziel ist keine gewöhnliche Datei";
    }
}

void TestAtomicFile::failedSaveLeavesTarget()
{
    QFETCH(QString, suffix);
    QFETCH(QString, failure);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("ziel.") + suffix);
    // Only the rows that write this content first can compare against it afterwards; of those,
    // only "full" does.
    const QByteArray before = suffix == u"csv"
                                  ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + QByteArray(5000, 'x') + "\r\n"
                                  : QByteArray("an old workbook");
    QStringList expectedFiles;
    // Each failure shapes the target differently. expectedFiles lists the entries strayFiles may
    // find in dir, namely a target that existed beforehand as a file or link.
    if (failure == u"missing folder") {
        path = dir.filePath(QStringLiteral("fehlt/ziel.") + suffix);
    } else if (failure == u"folder") {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("ziel.") + suffix + QStringLiteral("/inhalt")));
    } else if (failure == u"device link") {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        expectedFiles << QStringLiteral("ziel.") + suffix;
    } else if (failure == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeFile(path, before);
        expectedFiles << QStringLiteral("ziel.") + suffix;
    }

    QString error;
    // Counted before the save and compared after it, so a descriptor left open on the failure path
    // shows up as a difference.
    const int descriptors = openDescriptors();
    {
        // The block ends the FileSizeLimit before the checks. Its 8000 applies only to the "full"
        // row, where 20,000 samples run into it.
        const std::vector<Sample> samples = manySamples(20'000);
        std::optional<FileSizeLimit> limit;
        if (failure == u"full")
            limit.emplace(8000);
        try {
            if (suffix == u"csv")
                recording::saveCsv(path, recording::SampleSpan(samples));
            else
                recording::saveXlsx(path, recording::SampleSpan(samples));
        } catch (const recording::SaveError &e) {
            error = e.message();
        }
    }
    // Every message starts with "Die " and carries the row's cause.
    QVERIFY2(error.contains(cause), qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral("Die ")), qPrintable(error));
    // The disk-full row must leave the old file byte for byte.
    if (failure == u"full")
        QCOMPARE(readAll(path), before);
    if (failure == u"folder")
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inhalt")));
    if (failure == u"device link")
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/full"));
    // The pipe is still there and is still not a regular file.
    if (failure == u"pipe")
        QVERIFY(QFileInfo(path).isFile() == false && QFileInfo::exists(path));
    QCOMPARE(strayFiles(dir.path(), expectedFiles), QStringList{});
    // Every descriptor of the save is closed again.
    QCOMPARE(openDescriptors(), descriptors);
}

// A failed save closes all it opened: with 16 descriptors, as after
// "ulimit -n 16", thirty saves that fail on a full disk leave room for a good
// one and for the event loop of a new thread, whose wakeup pipe GLib cannot do
// without (it aborts the program). Runs in a child process that has the low
// limit; the parent mounts the small disk.
void TestAtomicFile::failedSavesUnderFewDescriptors()
{
    const QString full = qEnvironmentVariable("VELKAN_FEW_DESCRIPTORS");
    // In the child the variable is set and holds the small file system's path; in the parent it is
    // empty.
    if (!full.isEmpty()) {
        const std::vector<Sample> samples = manySamples(20'000);
        // Thirty failed saves under a limit of 16 descriptors. Any descriptor a failure left open
        // would soon make the later save or the thread start fail.
        for (int i = 0; i < 30; ++i) {
            const QString error = save(QDir(full).filePath(QStringLiteral("voll.xlsx")), samples);
            QVERIFY2(error.contains(QStringLiteral("ENOSPC")), qPrintable(error));
        }
        QTemporaryDir dir;
        const QString error = save(dir.filePath(QStringLiteral("gut.xlsx")), kSamples);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Starting a thread needs fresh descriptors for its event loop.
        QThread thread;
        thread.start();
        QVERIFY(thread.isRunning());
        thread.quit();
        QVERIFY(thread.wait(10'000));
        return;
    }
    // The parent mounts a 64k file system and skips the test, giving the reason, when it cannot.
    const SmallFileSystem small("64k");
    if (!small.mounted())
        QSKIP(small.whyNot());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELKAN_FEW_DESCRIPTORS"), small.path());
    // TMPDIR on the small disk puts the child's temporary folders there too.
    environment.insert(QStringLiteral("TMPDIR"), small.path());
    child.setProcessEnvironment(environment);
    // Runs in the child before the test starts. It lowers only the soft descriptor limit to 16 and
    // keeps the hard one.
    child.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this binary with this one test function only.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("failedSavesUnderFewDescriptors")});
    QVERIFY(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    // On failure, the last 3000 bytes of the child's merged output become the message.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.right(3000).constData());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
