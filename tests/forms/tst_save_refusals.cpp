// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Saving a recording as a user does, into a folder that two users share
// (sticky, everyone may write): a link that the other user planted there, or
// a link to nothing, is refused in the save dialog with its reason, before
// anything is asked or written; the user's own link still saves through.
// Giving links to another user needs root.
#include "file_dialog_driver.h"
#include "test_main.h"
#include "wait_for.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 4321;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSaveRefusals : public QObject {
    Q_OBJECT

private slots:
    void sharedFolder_data();
    void sharedFolder();
};

void TestSaveRefusals::sharedFolder_data()
{
    QTest::addColumn<QString>("name");    // typed into the dialog, in the shared folder
    QTest::addColumn<QString>("target");  // where the link there points, in the user's own folder
    QTest::addColumn<bool>("otherUsers"); // the link belongs to the other user
    QTest::addColumn<QString>("reason");  // in the box; empty: saved through the link

    const QString foreign = QStringLiteral("einem anderen Benutzer gehört");
    const QString dangling = QStringLiteral("Verknüpfung auf eine Datei, die es nicht gibt");
    QTest::newRow("other user's link to my notes, as .vcd") << "messung.vcd" << "notizen.txt" << true << foreign;
    QTest::newRow("other user's link to my .csv") << "messung.csv" << "eigene.csv" << true << foreign;
    QTest::newRow("other user's link to nothing, as .csv") << "neu.csv" << "autostart.csv" << true << foreign;
    QTest::newRow("my own link to nothing, as .xlsx") << "neu.xlsx" << "autostart.xlsx" << false << dangling;
    QTest::newRow("my own link to my .csv: appended") << "messung.csv" << "eigene.csv" << false << "";
}

void TestSaveRefusals::sharedFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(bool, otherUsers);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("only root can give a link to another user");

    QTemporaryDir home;
    QTemporaryDir shared;
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString own = home.filePath(target);
    const QByteArray csvHeader = "\xEF\xBB\xBFNr.;Zeit (ms);Uhrzeit;Byte;Pin 15 ERROR;Pin 13 SELECT;Pin 12 PAPER "
                                 "END;Pin 10 ACK;Pin 11 BUSY;Pin 1 STROBE;Pin 14 AUTOFEED;Pin 16 INIT;"
                                 "Pin 17 SELECT IN;ACK-Impulse\r\n";
    if (target == u"notizen.txt")
        writeFile(own, "geheim\n");
    else if (target == u"eigene.csv")
        writeFile(own, csvHeader);
    const QByteArray before = readAll(own);
    const QString link = QDir(shared.path()).filePath(name);
    QVERIFY(QFile::link(own, link));
    if (otherUsers)
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);

    Windows w;
    w.ui.Eingabe1->trigger();
    child<QComboBox>(w.form2, "ComboBox_Intervall")->setCurrentIndex(
        child<QComboBox>(w.form2, "ComboBox_Intervall")->findData(5));
    QTest::mouseClick(child<QPushButton>(w.form2, "Btn_Aufzeichnen"), Qt::LeftButton);
    auto *table = child<QTableView>(w.form2, "Tabelle");
    QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() >= 2, 10'000);
    QTest::mouseClick(child<QPushButton>(w.form2, "Btn_Anhalten"), Qt::LeftButton);

    FileDialogDriver dialogs;
    dialogs.setName(link);
    // Refused, the dialog stays open for another name: here it is cancelled.
    bool stillOpen = false;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, [&] {
        if (!w.boxes.boxes().isEmpty() && !w.boxes.isBoxOpen())
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                stillOpen = true;
                dialog->reject();
            }
    });
    cancel.start(20);
    QTest::mouseClick(child<QPushButton>(w.form2, "Btn_Speichern"), Qt::LeftButton);
    QCOMPARE(dialogs.dialogsSeen(), 1);

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), own);
    if (reason.isEmpty()) {
        QVERIFY(w.boxes.boxes().isEmpty());
        QVERIFY(readAll(own).startsWith(before));
        QVERIFY(readAll(own).size() > before.size());
        return;
    }
    QCOMPARE(w.boxes.boxes().size(), 1);
    const MessageBoxWatcher::Box &box = w.boxes.boxes()[0];
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("„%1“ wird nicht gespeichert: ").arg(name)) &&
                 box.text.contains(reason) && box.text.endsWith(QStringLiteral("Bitte einen anderen Namen wählen.")),
             qPrintable(box.text));
    QVERIFY(stillOpen);
    QCOMPARE(readAll(own), before);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
             before == "(missing)" ? QStringList{} : QStringList{target});
}

VELKAN_TEST_MAIN(TestSaveRefusals)
#include "tst_save_refusals.moc"
