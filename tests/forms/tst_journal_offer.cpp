// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The offer at start of the recordings left unsaved in their journals: one
// box lists them all, each row with its facts and a choice, the safe one
// offered first; what each choice does ("Wiederherstellen" makes it the input
// window's unsaved recording, "Speichern unter…" saves it through the dialog
// and removes the journal, "Verwerfen" removes it once asked again for all
// together, "Behalten" and Escape leave it for the next start, "Öffnen" hands
// a capture to the caller); only the first recording can be restored; a
// journal of another version, one damaged, one cut before its header reached
// the disk; many journals in one box; the progress of reading a long one.
#include "file_dialog_driver.h"
#include "forms/journal_offer.h"
#include "offer_dialog_driver.h"
#include "recording/journal/journal.h"
#include "recording/journal/journal_format.h"
#include "recording/journal/journal_writer.h"
#include "recording/recorder.h"
#include "test_main.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <array>

namespace {

using namespace std::chrono_literals;

constexpr std::array<std::uint8_t, 5> kStatuses{127, 135, 63, 71, 127};

// A journal as a run that was killed leaves it: its rows on the disk, no
// process holding it. Returns its path.
QString leaveJournal(const QString &folder, std::span<const std::uint8_t> statuses)
{
    recording::Recorder recorder;
    recorder.useJournal(folder, QStringLiteral("simuliert"));
    const auto begin = recording::Recorder::Clock::now();
    recorder.start(begin);
    for (std::size_t i = 0; i < statuses.size(); ++i)
        recorder.add(statuses[i], begin + i * 5ms, 8 * 3600 * 1000 + int(i) * 5, {-1, std::uint8_t(12), 0u});
    if (!recorder.makeDurable())
        return {};
    return recorder.journalPath(); // left as it stands: its rows are unsaved
}

// A journal of `rows` rows, `saved` of them saved, with `writes` output writes.
QString leaveWrittenJournal(const QString &folder, std::size_t saved, int writes, std::size_t rows = 20)
{
    const auto writer = recording::JournalWriter::create(folder, QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    for (std::size_t i = 0; i < rows; ++i) {
        writer->append({std::int64_t(i) * 5'000, 8 * 3600 * 1000, 0x7F});
        if (int(i) < writes)
            writer->appendWrite(std::int64_t(i) * 5'000 + 100, std::uint8_t(1u << (i % 8)));
    }
    writer->markSaved(saved);
    return writer->waitDurable() ? writer->path() : QString();
}

// A file in the journals' folder with `bytes`.
QString leaveFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

// A journal of a version this one does not know.
QByteArray foreignJournal()
{
    std::string header = recording::headerLine(QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    header.replace(header.find(";" + std::to_string(recording::kJournalVersion) + ";"), 3, ";7;");
    return QByteArray::fromStdString(header) + QByteArray(recording::kLineLength - 1, '0') + '\n';
}

// A fast capture's journal of three changes.
QByteArray captureJournal()
{
    QByteArray bytes = QByteArray::fromStdString(recording::headerLine(
        QDateTime::currentDateTime(), QStringLiteral("simuliert"), recording::kJournalVersion,
        recording::JournalKind::Capture));
    for (int i = 0; i < 3; ++i)
        bytes += QByteArray::fromStdString(
            recording::formatLine({std::int64_t(i) * 7, 8 * 3600 * 1000, std::uint8_t(i % 2 ? 0x7F : 0x87)},
                                  recording::kJournalVersion));
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The journals' order in the box is their files' age.
void ageInTurn(const QStringList &paths)
{
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime));
    }
}

struct OfferWindows : Windows {
    OfferDialogDriver offers;
    QTableView *table() { return child<QTableView>(form2, "Tabelle"); }
    int rows() { return table()->model()->rowCount(); }
};

} // namespace

class TestJournalOffer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder; // the journals' folder

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("daten")).toLocal8Bit());
        qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("zustand")).toLocal8Bit());
        m_folder = recording::journalFolder();
        QVERIFY(m_folder.startsWith(m_dir.path()));
    }
    void init()
    {
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
    }

    void answers_data();
    void answers();
    void severalInOneBox_data();
    void severalInOneBox();
    void fiftyInOneBox();
    void onlyTheFirstTakenOver();
    void cancelledSaveOffersAgain();
    void escapeLeavesItForLater();
    void takenByAnotherMeanwhile();
    void foreignJournalLeftAlone();
    void emptyJournalRemoved();
    void textTellsTheTruth_data();
    void textTellsTheTruth();
    void savedWithItsWrites();
    void damagedSavedWithTheRest();
    void restoringShowsItsProgress();
    void offerText_data();
    void offerText();
};

void TestJournalOffer::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saveTo"); // typed into the save dialog; empty: no dialog
    QTest::addColumn<bool>("recovered");
    QTest::addColumn<bool>("journalKept");
    QTest::addColumn<QStringList>("asked"); // the buttons of a box after the offer, if one comes

    QTest::newRow("Wiederherstellen: the window's unsaved recording")
        << "Wiederherstellen" << QString() << true << true << QStringList();
    QTest::newRow("Speichern unter… as .csv: saved, journal removed")
        << "Speichern unter…" << "gerettet.csv" << false << false << QStringList();
    QTest::newRow("Speichern unter… as .xlsx: saved, journal removed")
        << "Speichern unter…" << "gerettet.xlsx" << false << false << QStringList();
    QTest::newRow("Verwerfen: asked once more, then removed")
        << "Verwerfen" << QString() << false << false << QStringList{"Behalten", "Verwerfen"};
    QTest::newRow("Behalten: left for the next start") << "Behalten" << QString() << false << true << QStringList();
}

void TestJournalOffer::answers()
{
    QFETCH(QString, answer);
    QFETCH(QString, saveTo);
    QFETCH(bool, recovered);
    QFETCH(bool, journalKept);
    QFETCH(QStringList, asked);

    const QString journal = leaveJournal(m_folder, kStatuses);
    QVERIFY(QFile::exists(journal));
    QCOMPARE(recording::leftJournals(m_folder), QStringList{journal});
    QTemporaryDir files;
    {
        OfferWindows w;
        QVERIFY(w.ready());
        w.offers.answers = {{{0, answer}}};
        w.boxes.setAnswer(QStringLiteral("Verwerfen"));
        FileDialogDriver dialogs;
        dialogs.setName(saveTo.isEmpty() ? QString() : files.filePath(saveTo));
        w.shell.offerLeftJournals(m_folder);

        QCOMPARE(w.offers.boxes().size(), 1);
        QCOMPARE(w.boxes.boxes().size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty())
            QCOMPARE(w.boxes.boxes()[0].buttons, asked);
        const OfferDialogDriver::Box &box = w.offers.boxes()[0];
        const QString started = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(box.question.startsWith(QStringLiteral("Eine Aufzeichnung vom ") + started), qPrintable(box.question));
        QVERIFY2(box.question.contains(QStringLiteral(": 5 Zeilen, davon 5 nicht gespeichert.")), qPrintable(box.question));
        QVERIFY2(box.question.endsWith(QStringLiteral("Was soll mit der Aufzeichnung geschehen?")), qPrintable(box.question));
        QCOMPARE(box.rows.size(), 1);
        QCOMPARE(box.rows[0].choices, (QStringList{"Wiederherstellen", "Speichern unter…", "Verwerfen", "Behalten"}));
        QCOMPARE(box.rows[0].offered, QStringLiteral("Wiederherstellen"));
        QCOMPARE(box.rows[0].cells.mid(1, 4), (QStringList{"Aufzeichnung", "5", "5", "ohne Ausgaben"}));
        QCOMPARE(box.rows[0].path, journal);
        QCOMPARE(dialogs.dialogsSeen(), saveTo.isEmpty() ? 0 : 1);

        QCOMPARE(w.form2.isVisible(), recovered);
        QCOMPARE(w.rows(), recovered ? int(kStatuses.size()) : 0);
        for (int row = 0; recovered && row < int(kStatuses.size()); ++row)
            QCOMPARE(w.table()->model()->index(row, 3).data().toInt(), int(kStatuses[std::size_t(row)]));
        if (recovered) {
            QCOMPARE(child<QLabel>(w.form2, "Label_Zeilen")->text(), QStringLiteral("5 Zeilen"));
            QVERIFY(child<QPushButton>(w.form2, "Btn_Speichern")->isEnabled());
            // Taken over: no other start may have it.
            QCOMPARE(recording::leftJournals(m_folder), QStringList());
        }
        QCOMPARE(QFile::exists(journal), journalKept);
        if (!saveTo.isEmpty()) {
            const QString saved = files.filePath(saveTo);
            QVERIFY(QFile::exists(saved));
            if (saveTo.endsWith(u".csv")) {
                const QList<QByteArray> lines = readAll(saved).split('\n');
                QCOMPARE(lines.size(), int(kStatuses.size()) + 2); // header, rows, the end
                QVERIFY2(lines[2].startsWith("2;5;08:00:00,005;135;"), lines[2].constData());
            }
        }
        // Closing the windows leaves nothing unsaved behind: a recovered
        // recording goes to the emergency file, as any other.
        w.boxes.clear();
        w.boxes.setAnswer(QStringLiteral("Nein"));
    }
    QCOMPARE(recording::leftJournals(m_folder), journalKept && !recovered ? QStringList{journal} : QStringList());
}

void TestJournalOffer::severalInOneBox_data()
{
    // The box's rows, oldest first: two recordings, a damaged one (its last
    // line torn), one of another version, a fast capture.
    QTest::addColumn<QStringList>("chosen");  // per row; empty: as offered
    QTest::addColumn<bool>("canOpen");        // the caller opens captures
    QTest::addColumn<QString>("confirm");     // the answer to "Verwerfen" asked once more
    QTest::addColumn<int>("restoredRows");    // in the input window after
    QTest::addColumn<bool>("captureOpened");
    QTest::addColumn<QStringList>("left");    // the journals the next start offers

    const QString k; // as offered
    QTest::newRow("as offered: the first restored, the capture opened, the rest kept")
        << QStringList{k, k, k, k, k} << true << QString() << 5 << true
        << QStringList{"zweite", "beschädigt", "fremd", "erfassung"};
    QTest::newRow("all discarded, confirmed once for all")
        << QStringList{"Verwerfen", "Verwerfen", "Verwerfen", "Verwerfen", "Verwerfen"} << true << "Verwerfen" << 0
        << false << QStringList{};
    QTest::newRow("all discarded, kept when asked again")
        << QStringList{"Verwerfen", "Verwerfen", "Verwerfen", "Verwerfen", "Verwerfen"} << true << "Behalten" << 0
        << false << QStringList{"erste", "zweite", "beschädigt", "fremd", "erfassung"};
    QTest::newRow("the second saved, the damaged discarded, the rest kept")
        << QStringList{"Behalten", "Speichern unter…", "Verwerfen", k, "Behalten"} << true << "Verwerfen" << 0 << false
        << QStringList{"erste", "fremd", "erfassung"};
    QTest::newRow("no way to open a capture: it is kept")
        << QStringList{k, k, k, k, k} << false << QString() << 5 << false
        << QStringList{"zweite", "beschädigt", "fremd", "erfassung"};
}

// Five journals of every sort in one box: what each row says and offers,
// and what is left for the next start after the choices.
void TestJournalOffer::severalInOneBox()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, canOpen);
    QFETCH(QString, confirm);
    QFETCH(int, restoredRows);
    QFETCH(bool, captureOpened);
    QFETCH(QStringList, left);

    QMap<QString, QString> names; // path → the name the table uses
    names[leaveJournal(m_folder, kStatuses)] = QStringLiteral("erste");
    names[leaveJournal(m_folder, std::span(kStatuses).first(2))] = QStringLiteral("zweite");
    const QString damaged = leaveWrittenJournal(m_folder, 0, 0);
    {
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(20, '7')); // a line the power cut tore
    }
    names[damaged] = QStringLiteral("beschädigt");
    names[leaveFile(m_folder, QStringLiteral("fremd.journal"), foreignJournal())] = QStringLiteral("fremd");
    names[leaveFile(m_folder, QStringLiteral("erfassung.journal"), captureJournal())] = QStringLiteral("erfassung");
    QVERIFY(!names.contains(QString()));
    QStringList paths = names.keys();
    std::sort(paths.begin(), paths.end(), [&](const QString &a, const QString &b) {
        static const QStringList order{"erste", "zweite", "beschädigt", "fremd", "erfassung"};
        return order.indexOf(names[a]) < order.indexOf(names[b]);
    });
    ageInTurn(paths);

    QTemporaryDir files;
    QStringList opened;
    {
        OfferWindows w;
        QVERIFY(w.ready());
        QMap<int, QString> answer;
        for (int i = 0; i < chosen.size(); ++i)
            if (!chosen[i].isEmpty())
                answer[i] = chosen[i];
        w.offers.answers = {answer}; // a box offered again gets Escape
        w.boxes.setAnswer(confirm);
        FileDialogDriver dialogs;
        dialogs.setName(files.filePath(QStringLiteral("zweite.csv")));
        forms::offerLeftJournals(
            &w.form1, [&w](const QString &path, const recording::ScanProgress &progress) { return w.form2.recover(path, progress); },
            m_folder,
            canOpen ? forms::OpenCapture([&opened](const QString &path) { return opened << path, true; }) : forms::OpenCapture());

        QVERIFY(!w.offers.boxes().isEmpty());
        const OfferDialogDriver::Box &box = w.offers.boxes()[0];
        QCOMPARE(box.question, QStringLiteral("5 Aufzeichnungen sind im Journal geblieben. Was soll mit ihnen geschehen?"));
        QCOMPARE(box.rows.size(), 5);
        QStringList inBox;
        for (const OfferDialogDriver::Row &row : box.rows)
            inBox << names.value(row.path);
        QCOMPARE(inBox, (QStringList{"erste", "zweite", "beschädigt", "fremd", "erfassung"}));
        QCOMPARE(box.rows[0].choices, (QStringList{"Wiederherstellen", "Speichern unter…", "Verwerfen", "Behalten"}));
        QCOMPARE(box.rows[1].choices, (QStringList{"Behalten", "Speichern unter…", "Verwerfen"}));
        QVERIFY2(box.rows[1].cells[5].contains(QStringLiteral("nur eine lässt sich wiederherstellen")), qPrintable(box.rows[1].cells[5]));
        QCOMPARE(box.rows[1].cells.mid(1, 3), (QStringList{"Aufzeichnung", "2", "2"}));
        QVERIFY2(box.rows[2].cells[5].startsWith(QStringLiteral("beschädigt")), qPrintable(box.rows[2].cells[5]));
        QCOMPARE(box.rows[3].cells[1], QStringLiteral("unlesbar"));
        QVERIFY2(box.rows[3].cells[5].contains(QStringLiteral("anderen Version")), qPrintable(box.rows[3].cells[5]));
        QCOMPARE(box.rows[3].choices, (QStringList{"Behalten", "Verwerfen"}));
        QCOMPARE(box.rows[4].cells.mid(1, 2), (QStringList{"Schnellerfassung", "3"}));
        QCOMPARE(box.rows[4].choices,
                 (canOpen ? QStringList{"Öffnen", "Verwerfen", "Behalten"} : QStringList{"Behalten", "Verwerfen"}));
        // Only what deletes is asked again, once for all.
        const int discarded = int(chosen.count(QStringLiteral("Verwerfen")));
        QCOMPARE(w.boxes.boxes().size(), discarded > 0 ? 1 : 0);
        if (discarded == 5)
            QVERIFY2(w.boxes.boxes()[0].text.startsWith(QStringLiteral("5 Aufzeichnungen werden endgültig gelöscht; "
                                                                       "30 Zeilen davon")),
                     qPrintable(w.boxes.boxes()[0].text));
        // Kept when asked again: offered again, and Escape keeps them all.
        QCOMPARE(w.offers.boxes().size(), confirm == u"Behalten" ? 2 : 1);

        QCOMPARE(w.rows(), restoredRows);
        QCOMPARE(opened, captureOpened ? QStringList{paths[4]} : QStringList());
        QCOMPARE(QFile::exists(files.filePath(QStringLiteral("zweite.csv"))), chosen[1] == u"Speichern unter…");
        w.boxes.clear();
        w.boxes.setAnswer(QStringLiteral("Nein"));
        w.offers.answers.clear();
    }
    QStringList after;
    for (const QString &path : recording::leftJournals(m_folder))
        after << names.value(path, path);
    if (restoredRows > 0) // the restored one, left unsaved at the windows' end, is in its emergency file
        QVERIFY(!after.contains(QStringLiteral("erste")));
    QCOMPARE(after, left);
}

// However many journals are left, one box lists them.
void TestJournalOffer::fiftyInOneBox()
{
    QStringList paths;
    for (int i = 0; i < 50; ++i)
        paths << leaveWrittenJournal(m_folder, 0, 1, 3);
    QVERIFY(!paths.contains(QString()));
    OfferWindows w;
    QVERIFY(w.ready());
    w.shell.offerLeftJournals(m_folder); // Escape: all kept
    QCOMPARE(w.offers.boxes().size(), 1);
    QCOMPARE(w.offers.boxes()[0].rows.size(), 50);
    QCOMPARE(w.offers.boxes()[0].rows[0].offered, QStringLiteral("Wiederherstellen"));
    for (int i = 1; i < 50; ++i)
        QCOMPARE(w.offers.boxes()[0].rows[i].offered, QStringLiteral("Behalten"));
    QCOMPARE(w.offers.boxes()[0].rows[7].cells[4], QStringLiteral("mit Ausgaben"));
    QCOMPARE(w.boxes.boxes().size(), 0);
    QCOMPARE(recording::leftJournals(m_folder).size(), 50);
}

// A second journal cannot replace the one taken over: it is offered to be
// saved or discarded, and its row says why.
void TestJournalOffer::onlyTheFirstTakenOver()
{
    const QString first = leaveJournal(m_folder, kStatuses);
    const QString second = leaveJournal(m_folder, std::span(kStatuses).first(2));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
    ageInTurn({first, second});
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{{1, QStringLiteral("Verwerfen")}}};
    w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    w.shell.offerLeftJournals(m_folder);

    QCOMPARE(w.offers.boxes().size(), 1);
    QCOMPARE(w.boxes.boxes().size(), 1); // the second's "Verwerfen" asked once more
    QVERIFY2(w.boxes.boxes()[0].text.contains(QStringLiteral("2 Zeilen davon")), qPrintable(w.boxes.boxes()[0].text));
    QCOMPARE(w.rows(), int(kStatuses.size()));
    QVERIFY(QFile::exists(first));
    QVERIFY(!QFile::exists(second));
    w.boxes.setAnswer(QStringLiteral("Nein"));
}

// The save dialog cancelled: the same box again.
void TestJournalOffer::cancelledSaveOffersAgain()
{
    const QString journal = leaveJournal(m_folder, kStatuses);
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{{0, QStringLiteral("Speichern unter…")}}, {{0, QStringLiteral("Verwerfen")}}};
    w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    FileDialogDriver dialogs; // no name: Escape
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(dialogs.dialogsSeen(), 1);
    QCOMPARE(w.offers.boxes().size(), 2);
    QCOMPARE(w.offers.boxes()[1].question, w.offers.boxes()[0].question);
    QCOMPARE(w.boxes.boxes().size(), 1); // "Verwerfen" asked once more
    QVERIFY(!QFile::exists(journal));
}

// Escape (or the window's close, or the tool's end by a signal) answers
// nothing: every journal stays for the next start.
void TestJournalOffer::escapeLeavesItForLater()
{
    const QString first = leaveJournal(m_folder, kStatuses);
    const QString second = leaveJournal(m_folder, std::span(kStatuses).first(2));
    OfferWindows w;
    QVERIFY(w.ready());
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.offers.boxes().size(), 1);
    QCOMPARE(w.boxes.boxes().size(), 0);
    QVERIFY(w.form2.isHidden());
    QCOMPARE(w.rows(), 0);
    QCOMPARE(recording::leftJournals(m_folder).size(), 2);
    QVERIFY(QFile::exists(first) && QFile::exists(second));
}

// Another instance takes the journal over while the box is open: neither
// "Wiederherstellen" nor "Verwerfen" touches it; each says why in one box.
void TestJournalOffer::takenByAnotherMeanwhile()
{
    const QString journal = leaveJournal(m_folder, kStatuses);
    recording::Recorder other;
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{}, {{0, QStringLiteral("Verwerfen")}}};
    w.offers.whenShown = [&](const OfferDialogDriver::Box &) {
        if (w.offers.boxes().size() == 1)
            other.recover(journal);
    };
    w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    w.shell.offerLeftJournals(m_folder);

    QStringList shown;
    for (const MessageBoxWatcher::Box &box : w.boxes.boxes())
        shown << (box.icon == QMessageBox::Critical ? QStringLiteral("error") : box.buttons.join(u'|'));
    QCOMPARE(w.offers.boxes().size(), 2);
    QCOMPARE(shown, (QStringList{"error", "Behalten|Verwerfen", "error"}));
    QVERIFY2(w.boxes.boxes()[0].text.contains(QStringLiteral("anderen laufenden Programm")),
             qPrintable(w.boxes.boxes()[0].text));
    QVERIFY(w.form2.isHidden());
    QCOMPARE(w.rows(), 0);
    QVERIFY(QFile::exists(journal));
    QCOMPARE(other.size(), kStatuses.size());
    w.offers.whenShown = {};
}

// A journal whose lines this version does not know: named, kept as it is
// with "Behalten", and offered again at the next start; discarded after a
// second question.
void TestJournalOffer::foreignJournalLeftAlone()
{
    const QByteArray bytes = foreignJournal();
    const QString path = leaveFile(m_folder, QStringLiteral("aufzeichnung-fremd.journal"), bytes);
    QVERIFY(!path.isEmpty());
    for (int start = 0; start < 2; ++start) {
        OfferWindows w;
        QVERIFY(w.ready());
        w.offers.answers = {{}};
        w.shell.offerLeftJournals(m_folder);
        QCOMPARE(w.offers.boxes().size(), 1);
        const OfferDialogDriver::Box &box = w.offers.boxes()[0];
        QVERIFY2(box.question.contains(QStringLiteral("anderen Version")), qPrintable(box.question));
        QVERIFY2(box.question.contains(path), qPrintable(box.question));
        QCOMPARE(box.rows[0].choices, (QStringList{"Behalten", "Verwerfen"}));
        QVERIFY(w.form2.isHidden());
        QCOMPARE(w.rows(), 0);
        QCOMPARE(readAll(path), bytes);
    }
    // Discarded, it is asked for once more by its name.
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{{0, QStringLiteral("Verwerfen")}}};
    w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.boxes.boxes().size(), 1);
    QVERIFY2(QString(w.boxes.boxes()[0].text).remove(QChar(0x200B)).contains(path), qPrintable(w.boxes.boxes()[0].text));
    QVERIFY(!QFile::exists(path));
}

// Cut before its header reached the disk, a journal holds nothing: removed
// without a box.
void TestJournalOffer::emptyJournalRemoved()
{
    const QString path = leaveFile(m_folder, QStringLiteral("aufzeichnung-leer.journal"), {});
    QVERIFY(QFile::exists(path));
    OfferWindows w;
    QVERIFY(w.ready());
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.offers.boxes().size(), 0);
    QCOMPARE(w.boxes.boxes().size(), 0);
    QVERIFY(!QFile::exists(path));
}

void TestJournalOffer::textTellsTheTruth_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QStringList>("cells"); // rows, unsaved, writes
    QTest::newRow("most rows saved") << 17 << 3 << ": 20 Zeilen, davon 3 nicht gespeichert."
                                     << QStringList{"20", "3", "mit Ausgaben"};
    QTest::newRow("with output writes") << 0 << 3 << "Sie enthält die Ausgaben an das Datenregister."
                                        << QStringList{"20", "20", "mit Ausgaben"};
    QTest::newRow("without output writes") << 0 << 0 << "Ausgaben an das Datenregister enthält sie keine."
                                           << QStringList{"20", "20", "ohne Ausgaben"};
}

// The box counts the unsaved rows, not all of them, and says whether the
// output writes are in it; Escape leaves it as it is.
void TestJournalOffer::textTellsTheTruth()
{
    QFETCH(int, saved);
    QFETCH(int, writes);
    QFETCH(QString, says);
    QFETCH(QStringList, cells);
    const QString journal = leaveWrittenJournal(m_folder, std::size_t(saved), writes);
    QVERIFY(!journal.isEmpty());
    OfferWindows w;
    QVERIFY(w.ready());
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.offers.boxes().size(), 1);
    QVERIFY2(w.offers.boxes()[0].question.contains(says), qPrintable(w.offers.boxes()[0].question));
    QCOMPARE(w.offers.boxes()[0].rows[0].cells.mid(2, 3), cells);
    QVERIFY(QFile::exists(journal));
}

// "Speichern unter…" as .vcd carries the journal's output writes.
void TestJournalOffer::savedWithItsWrites()
{
    const QString journal = leaveWrittenJournal(m_folder, 0, 5);
    QTemporaryDir files;
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{{0, QStringLiteral("Speichern unter…")}}};
    FileDialogDriver dialogs;
    dialogs.setName(files.filePath(QStringLiteral("gerettet.vcd")));
    w.shell.offerLeftJournals(m_folder);
    const QByteArray vcd = readAll(files.filePath(QStringLiteral("gerettet.vcd")));
    QVERIFY2(vcd.contains("data_written"), vcd.left(2000).constData());
    QVERIFY(!QFile::exists(journal));
}

// A flipped bit costs its line: the box says so, the other rows are saved.
void TestJournalOffer::damagedSavedWithTheRest()
{
    const QString journal = leaveWrittenJournal(m_folder, 0, 0);
    {
        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 header = file.readLine().size();
        QVERIFY(file.seek(header + 3 * qint64(recording::kLineLength) + 20));
        QVERIFY(file.write("9") == 1);
    }
    QTemporaryDir files;
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{{0, QStringLiteral("Speichern unter…")}}};
    FileDialogDriver dialogs;
    dialogs.setName(files.filePath(QStringLiteral("gerettet.csv")));
    w.shell.offerLeftJournals(m_folder);
    QVERIFY(w.boxes.boxes().size() >= 1);
    QVERIFY2(w.boxes.boxes()[0].text.startsWith(QStringLiteral("Eine Zeile im Journal ist beschädigt")),
             qPrintable(w.boxes.boxes()[0].text));
    QVERIFY2(w.boxes.boxes()[0].text.contains(QStringLiteral("die übrigen 19 Zeilen")), qPrintable(w.boxes.boxes()[0].text));
    const QList<QByteArray> lines = readAll(files.filePath(QStringLiteral("gerettet.csv"))).split('\n');
    QCOMPARE(lines.size(), 19 + 2);
    QVERIFY(!QFile::exists(journal));
}

// Restoring a long journal shows the rows read of all, rising, while the
// windows go on answering.
void TestJournalOffer::restoringShowsItsProgress()
{
    constexpr std::size_t kRows = 400'000;
    const QString journal = leaveWrittenJournal(m_folder, 0, 0, kRows);
    QVERIFY(!journal.isEmpty());
    OfferWindows w;
    QVERIFY(w.ready());
    w.offers.answers = {{}};
    QStringList seen;
    QTimer look; // a timer of the window's thread: it runs only while events are handled
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *progress = w.form1.findChild<QProgressDialog *>(QStringLiteral("Fortschritt_Journal")))
            if (seen.isEmpty() || seen.back() != progress->labelText())
                seen << progress->labelText();
    });
    look.start();
    w.shell.offerLeftJournals(m_folder);
    look.stop();
    QCOMPARE(child<QLabel>(w.form2, "Label_Zeilen")->text(), QStringLiteral("400000 Zeilen"));
    QVERIFY2(!seen.isEmpty(), "no progress seen");
    for (const QString &text : seen)
        QVERIFY2(text.startsWith(QStringLiteral("Das Journal wird gelesen: ")) &&
                     text.endsWith(QStringLiteral(" von 400000 Zeilen")),
                 qPrintable(text));
    w.boxes.setAnswer(QStringLiteral("Nein"));
}

void TestJournalOffer::offerText_data()
{
    QTest::addColumn<QDateTime>("started");
    QTest::addColumn<qulonglong>("rows");
    QTest::addColumn<QString>("begins");
    const QDateTime known(QDate(2026, 12, 17), QTime(8, 30, 5));
    QTest::newRow("known start, one row")
        << known << 1ull << "Eine Aufzeichnung vom 17.12.2026 08:30:05 ist im Journal geblieben: 1 Zeile, davon 1 ";
    QTest::newRow("unknown start, rows")
        << QDateTime() << 7ull << "Eine Aufzeichnung von unbekannter Zeit ist im Journal geblieben: 7 Zeilen, davon 7 ";
}

// The date with its preposition, the rows in singular or plural.
void TestJournalOffer::offerText()
{
    QFETCH(QDateTime, started);
    QFETCH(qulonglong, rows);
    QFETCH(QString, begins);
    recording::JournalSummary journal;
    journal.started = started;
    journal.version = recording::kJournalVersion;
    journal.rows = journal.unsaved = std::size_t(rows);
    journal.readable = true;
    const QString text = forms::journalOfferText(journal, true);
    QVERIFY2(text.startsWith(begins), qPrintable(text));
}

VELKAN_TEST_MAIN(TestJournalOffer)
#include "tst_journal_offer.moc"
