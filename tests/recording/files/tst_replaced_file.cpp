// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What a save replaces: the file a symbolic link points to (the link kept),
// a file that keeps its owner, a name as long as the file system allows.
#include "recording/files/atomic_file.h"
#include "saved_files.h"
#include "test_locale.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestReplacedFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void saveThroughLink_data();
    void saveThroughLink();
    void replacedFileKeepsOwner_data();
    void replacedFileKeepsOwner();
    void longNames_data();
    void longNames();
};

void TestReplacedFile::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// `link` is resolved from the link's own folder unless it starts with "@", which is replaced by
// the temporary folder to give an absolute path. The zwischen names get a middle link first, so
// verweis leads to zwischen and zwischen to the real file.
void TestReplacedFile::saveThroughLink_data()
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
void TestReplacedFile::saveThroughLink()
{
    QFETCH(QString, suffix);
    QFETCH(QString, link);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("echt")));
    const QString real = dir.filePath(QStringLiteral("echt/daten.") + suffix);
    // A BOM, the header and one old row, all ending in CRLF; it is written only when the suffix is
    // csv.
    const QByteArray before = "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" + "1;0;08:00:00,000;127;1;1;1;1;1\r\n";
    if (existing)
        writeFile(real, suffix == u"csv" ? before : QByteArray("an old workbook"));
    if (link.startsWith(u"zwischen"))
        QVERIFY(QFile::link(QStringLiteral("echt/daten.") + suffix, dir.filePath(link)));
    if (link.startsWith(u'@'))
        link = dir.path() + link.mid(1);
    const QString path = dir.filePath(QStringLiteral("verweis.") + suffix);
    QVERIFY(QFile::link(link, path));

    // save comes from the shared helpers and returns an error text, which must be empty when the
    // save succeeds.
    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The link must still be a link, not a regular file put in its place.
    QVERIFY(QFileInfo(path).isSymLink());
    if (suffix == u"csv")
        QCOMPARE(csvLines(real), QStringList{kHeader} + (existing ? QStringList{"1;0;08:00:00,000;127;1;1;1;1;1"}
                                                                   : QStringList{}) + kRows);
    else
        QVERIFY(readAll(real).startsWith("PK"));
    // A temporary file would sit beside the real target, so its folder echt is the one searched.
    QCOMPARE(strayFiles(dir.filePath(QStringLiteral("echt")), {QStringLiteral("daten.") + suffix}), QStringList{});
}

void TestReplacedFile::replacedFileKeepsOwner_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv, appended") << "csv";
    QTest::newRow("xlsx, replaced") << "xlsx";
}

// As root, a save would otherwise give the file to root.
void TestReplacedFile::replacedFileKeepsOwner()
{
    QFETCH(QString, suffix);
    // Only root may give a file to another owner, so other users skip the test.
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another owner to see whether a save keeps it");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fremd.") + suffix);
    writeFile(path, suffix == u"csv" ? "\xEF\xBB\xBF" + QByteArray(kHeader) + "\r\n" : QByteArray("old"));
    const QByteArray name = QFile::encodeName(path);
    // The file gets owner 4321, group 4322 and mode 0640. A save that put a newly created file in
    // its place as root would show root's ids or a different mode.
    QCOMPARE(::chown(name.constData(), 4321, 4322), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);

    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    struct stat status {};
    QCOMPARE(::stat(name.constData(), &status), 0);
    QCOMPARE(status.st_uid, uid_t(4321));
    QCOMPARE(status.st_gid, gid_t(4322));
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
}

void TestReplacedFile::longNames_data()
{
    QTest::addColumn<QString>("name");
    // Adds whole units while one more still fits within 255 encoded bytes, then pads with
    // single-byte 'x' up to exactly 255. With "ä", 2 bytes in UTF-8, and ".csv": 125 umlauts give
    // 250 + 4 = 254, a 126th would give 256, so one 'x' makes 255.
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
    // 236 + 5 = 241 bytes, a long name below the limit.
    QTest::newRow("xlsx, 241 bytes") << QString(236, u'b') + QStringLiteral(".xlsx");
}

// A name as long as the file system allows is saved: the temporary name
// beside it is short.
void TestReplacedFile::longNames()
{
    QFETCH(QString, name);
    // Every row's name must stay within 255 encoded bytes.
    QCOMPARE(QFile::encodeName(name).size() <= 255, true);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString error = save(path, kSamples);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 0);
    // Nothing but the saved file may remain, so no temporary name was left behind.
    QCOMPARE(strayFiles(dir.path(), {name}), QStringList{});
}

QTEST_GUILESS_MAIN(TestReplacedFile)
#include "tst_replaced_file.moc"
