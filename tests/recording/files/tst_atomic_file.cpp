// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A save, by the suffix, as an atomic replacement: the folder synced after the
// rename, failed saves that leave the target as it was and close all they
// opened, saves through links, the owner kept, long names, and the causes of
// failures in German.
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

#include <array>
#include <cstring>
#include <locale.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using recording::Sample;

Q_DECLARE_METATYPE(std::vector<Sample>)

// The folders synced while a FolderSyncs lives, failing with `error` unless 0.
struct FolderSyncs {
    explicit FolderSyncs(int error)
    {
        s_error = error;
        s_synced.clear();
        m_previous = recording::AtomicFile::setFolderSync(&sync);
    }
    FolderSyncs(const FolderSyncs &) = delete;
    FolderSyncs &operator=(const FolderSyncs &) = delete;
    ~FolderSyncs() { recording::AtomicFile::setFolderSync(m_previous); }
    [[nodiscard]] const QStringList &synced() const { return s_synced; }

private:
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
    void saveThroughLink_data();
    void saveThroughLink();
    void replacedFileKeepsOwner_data();
    void replacedFileKeepsOwner();
    void longNames_data();
    void longNames();
    void errorTexts_data();
    void errorTexts();
    void everyErrorItsOwnText();
};

void TestAtomicFile::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestAtomicFile::folderSyncedAfterRename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // of the folder's sync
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
    if (name.startsWith(u"link")) {
        target = elsewhere.filePath(QStringLiteral("ziel.csv"));
        writeFile(target, "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n");
        QVERIFY(QFile::link(target, dir.filePath(name)));
    }
    const FolderSyncs syncs(error);
    const QString message = save(dir.filePath(name), kSamples);
    // The folder that holds the renamed file, not the link's.
    QCOMPARE(syncs.synced(), QStringList{QFileInfo(target).absolutePath()});
    QVERIFY(QFileInfo::exists(target));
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
    const QByteArray before = suffix == u"csv"
                                  ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + QByteArray(5000, 'x') + "\r\n"
                                  : QByteArray("an old workbook");
    QStringList expectedFiles;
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
    const int descriptors = openDescriptors();
    {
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
    QVERIFY2(error.contains(cause), qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral("Die ")), qPrintable(error));
    if (failure == u"full")
        QCOMPARE(readAll(path), before);
    if (failure == u"folder")
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inhalt")));
    if (failure == u"device link")
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/full"));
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
    if (!full.isEmpty()) {
        const std::vector<Sample> samples = manySamples(20'000);
        for (int i = 0; i < 30; ++i) {
            const QString error = save(QDir(full).filePath(QStringLiteral("voll.xlsx")), samples);
            QVERIFY2(error.contains(QStringLiteral("ENOSPC")), qPrintable(error));
        }
        QTemporaryDir dir;
        const QString error = save(dir.filePath(QStringLiteral("gut.xlsx")), kSamples);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QThread thread;
        thread.start();
        QVERIFY(thread.isRunning());
        thread.quit();
        QVERIFY(thread.wait(10'000));
        return;
    }
    const SmallFileSystem small("64k");
    if (!small.mounted())
        QSKIP(small.whyNot());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELKAN_FEW_DESCRIPTORS"), small.path());
    environment.insert(QStringLiteral("TMPDIR"), small.path());
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 16;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("failedSavesUnderFewDescriptors")});
    QVERIFY(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.right(3000).constData());
}

void TestAtomicFile::saveThroughLink_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("link");   // where the link points
    QTest::addColumn<bool>("existing"); // the file it points to is there

    QTest::newRow("csv: relative link, appended") << "csv" << "echt/daten.csv" << true;
    QTest::newRow("csv: absolute link, appended") << "csv" << "@/echt/daten.csv" << true;
    QTest::newRow("csv: link to a link") << "csv" << "zwischen.csv" << true;
    QTest::newRow("xlsx: relative link, replaced") << "xlsx" << "echt/daten.xlsx" << true;
    QTest::newRow("xlsx: link to a link") << "xlsx" << "zwischen.xlsx" << true;
}

// Saving through a symbolic link writes the file it points to, as editors do,
// and leaves the link a link.
void TestAtomicFile::saveThroughLink()
{
    QFETCH(QString, suffix);
    QFETCH(QString, link);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("echt")));
    const QString real = dir.filePath(QStringLiteral("echt/daten.") + suffix);
    const QByteArray before = "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + "1;0;08:00:00,000;127;1;1;1;1;1\r\n";
    if (existing)
        writeFile(real, suffix == u"csv" ? before : QByteArray("an old workbook"));
    if (link.startsWith(u"zwischen"))
        QVERIFY(QFile::link(QStringLiteral("echt/daten.") + suffix, dir.filePath(link)));
    if (link.startsWith(u'@'))
        link = dir.path() + link.mid(1);
    const QString path = dir.filePath(QStringLiteral("verweis.") + suffix);
    QVERIFY(QFile::link(link, path));

    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(path).isSymLink());
    if (suffix == u"csv")
        QCOMPARE(csvLines(real), QStringList{kHeader} + (existing ? QStringList{"1;0;08:00:00,000;127;1;1;1;1;1"}
                                                                   : QStringList{}) + kRows);
    else
        QVERIFY(readAll(real).startsWith("PK"));
    QCOMPARE(strayFiles(dir.filePath(QStringLiteral("echt")), {QStringLiteral("daten.") + suffix}), QStringList{});
}

void TestAtomicFile::replacedFileKeepsOwner_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv, appended") << "csv";
    QTest::newRow("xlsx, replaced") << "xlsx";
}

// As root, a save would otherwise give the file to root.
void TestAtomicFile::replacedFileKeepsOwner()
{
    QFETCH(QString, suffix);
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another owner to see whether a save keeps it");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fremd.") + suffix);
    writeFile(path, suffix == u"csv" ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" : QByteArray("old"));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), 4321, 4322), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);

    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    struct stat status {};
    QCOMPARE(::stat(name.constData(), &status), 0);
    QCOMPARE(status.st_uid, uid_t(4321));
    QCOMPARE(status.st_gid, gid_t(4322));
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
}

void TestAtomicFile::longNames_data()
{
    QTest::addColumn<QString>("name");
    const auto fill = [](const QString &unit, int unitBytes, const QString &suffix) {
        QString name;
        while (QFile::encodeName(name + suffix).size() + unitBytes <= 255)
            name += unit;
        while (QFile::encodeName(name + suffix).size() < 255)
            name += u'x';
        return name + suffix;
    };
    QTest::newRow("csv, 255 bytes") << fill(QStringLiteral("a"), 1, QStringLiteral(".csv"));
    QTest::newRow("xlsx, 255 bytes") << fill(QStringLiteral("a"), 1, QStringLiteral(".xlsx"));
    QTest::newRow("csv, 255 bytes of umlauts") << fill(QStringLiteral("ä"), 2, QStringLiteral(".csv"));
    QTest::newRow("xlsx, 241 bytes") << QString(236, u'b') + QStringLiteral(".xlsx");
}

// A name as long as the file system allows is saved: the temporary name
// beside it is short.
void TestAtomicFile::longNames()
{
    QFETCH(QString, name);
    QCOMPARE(QFile::encodeName(name).size() <= 255, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(strayFiles(dir.path(), {name}), QStringList{});
}

namespace {

// The causes a save can meet.
constexpr std::array kSaveErrors{EMFILE, ENFILE, ENOSPC, EDQUOT, EFBIG, ENOENT, EISDIR,
                                 EACCES, EROFS, ENAMETOOLONG, ELOOP, EXDEV, EIO, ENOMEM};

// The C library's own text of the error, in English.
QString englishText(int error)
{
    const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QString text = QString::fromUtf8(::strerror_l(error, english));
    ::freelocale(english);
    return text;
}

} // namespace

void TestAtomicFile::errorTexts_data()
{
    QTest::addColumn<int>("error");
    for (const int error : kSaveErrors)
        QTest::newRow(::strerrorname_np(error)) << error;
    QTest::newRow("unlisted number") << 4000;
}

// A failed save's cause in German with the errno's name, never the C
// library's English text; a number without a name is named as a number.
void TestAtomicFile::errorTexts()
{
    QFETCH(int, error);
    const QString text = recording::describeError(error);
    const char *name = ::strerrorname_np(error);
    const QString named = name ? QStringLiteral(" (%1)").arg(QLatin1String(name))
                               : QStringLiteral(" (errno %1)").arg(error);
    QVERIFY2(text.endsWith(named), qPrintable(text));
    QVERIFY2(text.size() > named.size() + 3, qPrintable(text));
    QVERIFY2(!text.contains(englishText(error), Qt::CaseInsensitive), qPrintable(text));
}

// Every cause a save can meet reads differently.
void TestAtomicFile::everyErrorItsOwnText()
{
    QStringList texts;
    for (const int error : kSaveErrors) {
        const QString text = recording::describeError(error);
        QVERIFY2(!texts.contains(text), qPrintable(text));
        texts << text;
    }
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
