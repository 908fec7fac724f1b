// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// What a save that was killed left beside its target (".velkan-XXXXXXXX.tmp")
// goes at the next save there; files of other names, links, and temporary
// files young enough to belong to a save still running stay.
#include "recording/files/save_by_suffix.h"
#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/time.h>

namespace {

// Creates `name` in `dir` (a link to `linkTo` where that is given), last
// modified `ageMinutes` ago.
bool makeFile(const QDir &dir, const QString &name, int ageMinutes, const QString &linkTo)
{
    // The name is taken inside `dir`, so callers pass bare names and a link target named here also
    // lives in the same folder.
    const QString path = dir.filePath(name);
    if (!linkTo.isEmpty()) {
        // On Unix this makes a symbolic link to `linkTo`, so the row named like a leftover is a
        // link, not a regular file.
        if (!QFile::link(dir.filePath(linkTo), path))
            return false;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("half a save") < 0)
            return false;
    }
    // Seconds are set back by the age: 120 minutes puts the time 7200 s before now, with zero
    // microseconds.
    const timeval when{std::time(nullptr) - ageMinutes * 60, 0};
    // The first entry is the access time, the second the modification time; both get the same age.
    const timeval times[2] = {when, when};
    // lutimes changes the link itself rather than what it points to, so keep.txt keeps its fresh
    // time while its link looks a day old.
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

} // namespace

class StaleTemporariesTest : public QObject {
    Q_OBJECT
private slots:
    void nextSaveRemovesLeftovers_data();
    void nextSaveRemovesLeftovers();
};

void StaleTemporariesTest::nextSaveRemovesLeftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageMinutes");
    QTest::addColumn<QString>("linkTo");
    QTest::addColumn<bool>("removed");
    // A day and two hours both count as stale here, while two minutes is still young enough to be
    // a running save's file.
    QTest::newRow("left by a killed save a day ago") << ".velkan-0a1b2c3d.tmp" << 24 * 60 << "" << true;
    QTest::newRow("left two hours ago") << ".velkan-ffffffff.tmp" << 120 << "" << true;
    QTest::newRow("of a save that may still run") << ".velkan-0a1b2c3d.tmp" << 2 << "" << false;
    // The next four rows miss the exact pattern of eight lower-case hex digits behind ".velkan-"
    // by one character or in length, so none may go.
    QTest::newRow("not hex") << ".velkan-0a1b2c3z.tmp" << 24 * 60 << "" << false;
    QTest::newRow("upper-case hex") << ".velkan-0A1B2C3D.tmp" << 24 * 60 << "" << false;
    QTest::newRow("longer name") << ".velkan-0a1b2c3d4.tmp" << 24 * 60 << "" << false;
    QTest::newRow("the user's own file") << "velkan-0a1b2c3d.tmp" << 24 * 60 << "" << false;
    // A link aged a day, named like a leftover and pointing at keep.txt, must stay.
    QTest::newRow("a link of that name") << ".velkan-0a1b2c3d.tmp" << 24 * 60 << "keep.txt" << false;
}

void StaleTemporariesTest::nextSaveRemovesLeftovers()
{
    QFETCH(QString, name);
    QFETCH(int, ageMinutes);
    QFETCH(QString, linkTo);
    QFETCH(bool, removed);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QDir dir(temporary.path());
    // keep.txt is made first, with age 0, so the link row has its target and the fresh file is
    // never a candidate.
    QVERIFY(makeFile(dir, QStringLiteral("keep.txt"), 0, QString()));
    QVERIFY(makeFile(dir, name, ageMinutes, linkTo));
    const std::vector<recording::Sample> rows{{0, 0, 0x78}, {5000, 5, 0x80}};
    // Saving to messung.csv in the same folder is what sweeps the folder for leftovers; its rows
    // are only there to give the save something to write.
    recording::saveBySuffix(dir.filePath(QStringLiteral("messung.csv")), recording::SampleSpan(rows),
                            recording::WriteLog{});
    QStringList left{QStringLiteral("keep.txt"), QStringLiteral("messung.csv")};
    if (!removed)
        left << name;
    left.sort();
    // Hidden is needed because the leftover names start with a dot; without it the expected list
    // could never match.
    QStringList found = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    found.sort();
    QCOMPARE(found, left);
    // Even where the link was judged, its target must survive.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("keep.txt"))));
}

QTEST_GUILESS_MAIN(StaleTemporariesTest)
#include "tst_stale_temporaries.moc"
