// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The save without a user: its file of its own, its folders from XDG_DATA_HOME
// and HOME to the current folder, and the next folder where one cannot be made.
#include "recording/files/emergency_save.h"
#include "saved_files.h"
#include "test_locale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using recording::Sample;

Q_DECLARE_METATYPE(std::vector<Sample>)

class TestEmergencySave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void emergencySave();
    void emergencyFolders_data();
    void emergencyFolders();
    void emergencyFallback();
};

void TestEmergencySave::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestEmergencySave::emergencySave()
{
    QTemporaryDir dir;
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const QDateTime now(QDate(2026, 12, 16), QTime(4, 5, 6));

    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("daten")).toLocal8Bit());
    const QString first = recording::saveEmergency(recording::SampleSpan(kSamples), now);
    const QString second = recording::saveEmergency(recording::SampleSpan(kSamples), now);
    QCOMPARE(first, dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040506.csv")));
    QCOMPARE(second, dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040506-2.csv")));
    QCOMPARE(csvLines(second), QStringList{kHeader} + kRows); // a file of its own, not appended

    // A file that appears under the name first is neither appended to nor replaced.
    const QString taken = dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040507.csv"));
    QFile other(taken);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("fremd");
    other.close();
    QCOMPARE(recording::saveEmergency(recording::SampleSpan(kSamples), now.addSecs(1)),
             dir.filePath(QStringLiteral("daten/velkan/aufzeichnung-20261216-040507-2.csv")));
    QCOMPARE(readAll(taken), QByteArray("fremd"));

    // Without XDG_DATA_HOME, or with a relative one, under ~/.local/share.
    for (const QByteArray &xdg : {QByteArray(), QByteArray("relativ")}) {
        qputenv("XDG_DATA_HOME", xdg);
        qputenv("HOME", dir.filePath(QStringLiteral("heim")).toLocal8Bit());
        QVERIFY(recording::saveEmergency(recording::SampleSpan(kSamples), now)
                    .startsWith(dir.filePath(QStringLiteral("heim/.local/share/velkan/"))));
    }
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
}

void TestEmergencySave::emergencyFolders_data()
{
    QTest::addColumn<QString>("xdg");  // "-": unset
    QTest::addColumn<QString>("home"); // "-": unset
    QTest::addColumn<QStringList>("folders"); // "@": the test's folder, "~": the account's home

    const QString account = QStringLiteral("~/.local/share/velkan");
    const QString current = QDir::currentPath();
    QTest::newRow("XDG_DATA_HOME and HOME") << "@/daten" << "@/heim"
                                            << QStringList{"@/daten/velkan", "@/heim/.local/share/velkan", account, current};
    QTest::newRow("relative XDG_DATA_HOME") << "daten" << "@/heim"
                                            << QStringList{"@/heim/.local/share/velkan", account, current};
    QTest::newRow("HOME unset: the account's home") << "-" << "-" << QStringList{account, current};
    QTest::newRow("HOME empty") << "" << "" << QStringList{account, current};
}

// Where a recording goes without a user: never "/.local/share" for a
// process without HOME, and at last the current folder.
void TestEmergencySave::emergencyFolders()
{
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QStringList, folders);

    QTemporaryDir dir;
    const passwd *account = ::getpwuid(::getuid());
    QVERIFY(account);
    for (QString &folder : folders) {
        folder.replace(u'@', dir.path());
        if (folder.startsWith(u'~'))
            folder = QFile::decodeName(account->pw_dir) + folder.mid(1);
        folder = QDir::cleanPath(folder);
    }
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const auto set = [&dir](const char *name, QString value) {
        if (value == u"-")
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value.replace(u'@', dir.path())));
    };
    set("XDG_DATA_HOME", xdg);
    set("HOME", home);
    QStringList found = recording::emergencyFolders();
    for (QString &folder : found)
        folder = QDir::cleanPath(folder);
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
    folders.removeDuplicates();
    QCOMPARE(found, folders);
}

// A folder that cannot be made (here: below a plain file, which holds even
// for root) passes the recording on to the next one.
void TestEmergencySave::emergencyFallback()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("datei")), "kein Ordner");
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("datei/daten"))));
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("heim"))));
    QString path;
    try {
        path = recording::saveEmergency(recording::SampleSpan(kSamples),
                                        QDateTime(QDate(2026, 12, 16), QTime(4, 5, 6)));
    } catch (const recording::SaveError &e) {
        QFAIL(qPrintable(e.message()));
    }
    qputenv("XDG_DATA_HOME", savedXdg);
    qputenv("HOME", savedHome);
    QCOMPARE(path, dir.filePath(QStringLiteral("heim/.local/share/velkan/aufzeichnung-20261216-040506.csv")));
    QCOMPARE(csvLines(path), QStringList{kHeader} + kRows);
}

QTEST_GUILESS_MAIN(TestEmergencySave)
#include "tst_emergency_save.moc"
