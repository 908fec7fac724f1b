// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Which links a save follows: the saver's own into their target, and never a
// stranger's in a folder everyone may write to, nor one that points nowhere.
// The folders and links of other users are made as root (chown, lchown).
#include "recording/files/atomic_file.h"
#include "recording/files/csv_writer.h"
#include "recording/sample.h"
#include "recording/sample_source.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using recording::SaveTarget;
using Refusal = SaveTarget::Refusal;

namespace {

constexpr uid_t kStranger = 4321;    // plants links
constexpr uid_t kFolderOwner = 4322; // owns the shared folder

enum class Owner { Saver, Stranger, FolderOwner };

[[nodiscard]] uid_t uidOf(Owner owner)
{
    switch (owner) {
    case Owner::Saver:
        return ::geteuid();
    case Owner::Stranger:
        return kStranger;
    case Owner::FolderOwner:
        return kFolderOwner;
    }
    return ::geteuid();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A folder `geteilt` with the mode and owner of the row, and the saver's own
// file `privat/notizen.txt` that links in it may point to.
struct Place {
    Place(mode_t mode, bool ownedByOther)
    {
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("geteilt")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("privat/ordner")));
        const QByteArray shared = QFile::encodeName(folder());
        QCOMPARE(::chmod(shared.constData(), mode), 0);
        if (ownedByOther)
            QCOMPARE(::chown(shared.constData(), kFolderOwner, kFolderOwner), 0);
        QFile notes(notesPath());
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("geheim\n");
    }
    [[nodiscard]] QString folder() const { return root.filePath(QStringLiteral("geteilt")); }
    [[nodiscard]] QString notesPath() const { return root.filePath(QStringLiteral("privat/notizen.txt")); }
    [[nodiscard]] QString in(const QString &name) const { return QDir(folder()).filePath(name); }

    // A link `name` in the shared folder to `target`, given to `owner`.
    void link(const QString &name, const QString &target, Owner owner) const
    {
        QVERIFY(QFile::link(target, in(name)));
        QCOMPARE(::lchown(QFile::encodeName(in(name)).constData(), uidOf(owner), uid_t(-1)), 0);
    }

    QTemporaryDir root;
};

} // namespace

class TestSaveTarget : public QObject {
    Q_OBJECT

private slots:
    void links_data();
    void links();
    void strangersCsvLinkNotRead();
};

void TestSaveTarget::links_data()
{
    QTest::addColumn<int>("mode");          // of the shared folder
    QTest::addColumn<bool>("ownedByOther"); // the shared folder belongs to kFolderOwner
    QTest::addColumn<QString>("points");    // where `messung.vcd` leads: notes, missing, folder, none, chain
    QTest::addColumn<int>("owner");         // of the link
    QTest::addColumn<int>("refusal");

    const int sticky = 01777;
    const int Saver = int(Owner::Saver), Stranger = int(Owner::Stranger), FolderOwner = int(Owner::FolderOwner);
    QTest::newRow("a plain new name") << sticky << true << "none" << Saver << int(Refusal::None);
    QTest::newRow("own link to own file, sticky folder")
        << sticky << true << "notes" << Saver << int(Refusal::None);
    QTest::newRow("own link to own file, private folder") << 0755 << false << "notes" << Saver << int(Refusal::None);
    QTest::newRow("stranger's link, sticky folder everyone may write to")
        << sticky << true << "notes" << Stranger << int(Refusal::ForeignLink);
    QTest::newRow("stranger's link, sticky folder of the saver")
        << sticky << false << "notes" << Stranger << int(Refusal::ForeignLink);
    QTest::newRow("folder owner's link, sticky folder")
        << sticky << true << "notes" << FolderOwner << int(Refusal::None);
    QTest::newRow("stranger's link, folder without the sticky bit")
        << 0777 << true << "notes" << Stranger << int(Refusal::None);
    QTest::newRow("stranger's link, sticky folder only its owner writes to")
        << 01755 << true << "notes" << Stranger << int(Refusal::None);
    QTest::newRow("own link to a stranger's link, sticky folder")
        << sticky << true << "chain" << Saver << int(Refusal::ForeignLink);
    QTest::newRow("own dangling link") << sticky << true << "missing" << Saver << int(Refusal::DanglingLink);
    QTest::newRow("stranger's dangling link") << sticky << true << "missing" << Stranger
                                              << int(Refusal::ForeignLink);
    QTest::newRow("own link into a missing folder")
        << sticky << true << "missing folder" << Saver << int(Refusal::DanglingLink);
    QTest::newRow("own link to a folder") << sticky << true << "folder" << Saver << int(Refusal::Folder);
}

// The save either lands in the file the link leads to, or is refused with its
// reason and touches nothing: not the file, not the link, no new file.
void TestSaveTarget::links()
{
    QFETCH(int, mode);
    QFETCH(bool, ownedByOther);
    QFETCH(QString, points);
    QFETCH(int, owner);
    QFETCH(int, refusal);
    if (::geteuid() != 0 && (ownedByOther || owner != int(Owner::Saver)))
        QSKIP("only root can give folders and links to other users");

    const Place place(mode_t(mode), ownedByOther);
    const QString name = place.in(QStringLiteral("messung.vcd"));
    const QString missing = place.root.filePath(QStringLiteral("privat/autostart.vcd"));
    QString landsIn = name;
    if (points == u"notes") {
        place.link(QStringLiteral("messung.vcd"), place.notesPath(), Owner(owner));
        landsIn = place.notesPath();
    } else if (points == u"missing") {
        place.link(QStringLiteral("messung.vcd"), missing, Owner(owner));
    } else if (points == u"missing folder") {
        place.link(QStringLiteral("messung.vcd"), place.root.filePath(QStringLiteral("fehlt/a.vcd")), Owner(owner));
    } else if (points == u"folder") {
        place.link(QStringLiteral("messung.vcd"), place.root.filePath(QStringLiteral("privat/ordner")), Owner(owner));
    } else if (points == u"chain") {
        place.link(QStringLiteral("fremd.vcd"), place.notesPath(), Owner::Stranger);
        place.link(QStringLiteral("messung.vcd"), QStringLiteral("fremd.vcd"), Owner(owner));
    }
    const QString linkBefore = QFileInfo(name).symLinkTarget();

    QCOMPARE(int(SaveTarget(name).refusal()), refusal);
    QString error;
    try {
        recording::AtomicFile file(name);
        file.write("neu\n");
        QVERIFY(file.commit());
    } catch (const recording::SaveError &e) {
        error = e.message();
    }

    if (refusal == int(Refusal::None)) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readAll(landsIn), QByteArray("neu\n"));
        QCOMPARE(QFileInfo(name).symLinkTarget(), linkBefore);
        return;
    }
    QVERIFY2(error.startsWith(QStringLiteral("Die Aufzeichnung konnte nicht als „messung.vcd“ gespeichert werden: ") +
                              SaveTarget(name).cause()),
             qPrintable(error));
    QCOMPARE(readAll(place.notesPath()), QByteArray("geheim\n"));
    QVERIFY(QFileInfo(name).isSymLink());
    QCOMPARE(QFileInfo(name).symLinkTarget(), linkBefore);
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(place.root.filePath(QStringLiteral("fehlt"))));
    // No temporary file left anywhere the save looked.
    for (const QString &folder : {place.folder(), place.root.filePath(QStringLiteral("privat")),
                                  place.root.filePath(QStringLiteral("privat/ordner"))})
        QCOMPARE(QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".velkan-")),
                 QStringList{});
}

// A .csv is appended to: a stranger's link to the saver's own .csv is not
// read either, so its rows do not end up in a file the stranger may read.
void TestSaveTarget::strangersCsvLinkNotRead()
{
    if (::geteuid() != 0)
        QSKIP("only root can give folders and links to other users");
    const Place place(01777, true);
    const QString own = place.root.filePath(QStringLiteral("privat/eigene.csv"));
    const std::vector<recording::Sample> samples(3);
    recording::saveCsv(own, recording::SampleSpan(samples));
    const QByteArray before = readAll(own);
    place.link(QStringLiteral("messung.csv"), own, Owner::Stranger);

    QVERIFY_THROWS_EXCEPTION(recording::SaveError,
                             recording::saveCsv(place.in(QStringLiteral("messung.csv")),
                                                recording::SampleSpan(samples)));
    QCOMPARE(readAll(own), before);
    QVERIFY(QFileInfo(place.in(QStringLiteral("messung.csv"))).isSymLink());
}

VELKAN_TEST_MAIN(TestSaveTarget)
#include "tst_save_target.moc"
