// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The offer at start of a recording left unsaved in its journal: the box's
// text and buttons, and what each answer does ("Wiederherstellen" makes it
// the input window's unsaved recording, "Speichern unter…" saves it through
// the dialog and removes the journal, "Verwerfen" removes it, Escape leaves
// it for the next start); a second
// journal once one is taken over, a journal of another version, and one cut
// before its header reached the disk.
#include "file_dialog_driver.h"
#include "forms/journal_offer.h"
#include "recording/journal/journal.h"
#include "recording/journal/journal_format.h"
#include "recording/recorder.h"
#include "test_main.h"
#include "windows_fixture.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <array>
#include "recording/journal/journal_writer.h"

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

// A journal of 20 rows, `saved` of them saved, with `writes` output writes.
QString leaveWrittenJournal(const QString &folder, std::size_t saved, int writes)
{
    const auto writer = recording::JournalWriter::create(folder, QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    for (std::size_t i = 0; i < 20; ++i) {
        writer->append({std::int64_t(i) * 5'000, 8 * 3600 * 1000, 0x7F});
        if (int(i) < writes)
            writer->appendWrite(std::int64_t(i) * 5'000 + 100, std::uint8_t(1u << (i % 8)));
    }
    writer->markSaved(saved);
    return writer->waitDurable() ? writer->path() : QString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct OfferWindows : Windows {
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
    void offerText_data();
    void offerText();
};

void TestJournalOffer::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("saveTo"); // typed into the save dialog; empty: no dialog
    QTest::addColumn<bool>("recovered");
    QTest::addColumn<bool>("journalKept");
    QTest::addColumn<QStringList>("asked"); // the buttons of a second box, if one comes

    QTest::newRow("Wiederherstellen: the window's unsaved recording")
        << "Wiederherstellen" << QString() << true << true << QStringList();
    QTest::newRow("Speichern unter… as .csv: saved, journal removed")
        << "Speichern unter…" << "gerettet.csv" << false << false << QStringList();
    QTest::newRow("Speichern unter… as .xlsx: saved, journal removed")
        << "Speichern unter…" << "gerettet.xlsx" << false << false << QStringList();
    QTest::newRow("Verwerfen: asked once more, then removed")
        << "Verwerfen" << QString() << false << false << QStringList{"Behalten", "Verwerfen"};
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
        w.boxes.setAnswer(answer);
        FileDialogDriver dialogs;
        dialogs.setName(saveTo.isEmpty() ? QString() : files.filePath(saveTo));
        w.shell.offerLeftJournals(m_folder);

        QCOMPARE(w.boxes.boxes().size(), asked.isEmpty() ? 1 : 2);
        if (!asked.isEmpty())
            QCOMPARE(w.boxes.boxes()[1].buttons, asked);
        const MessageBoxWatcher::Box &box = w.boxes.boxes()[0];
        const QString started = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Eine Aufzeichnung vom ") + started), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral(": 5 Zeilen, davon 5 nicht gespeichert.")), qPrintable(box.text));
        QVERIFY2(box.text.endsWith(QStringLiteral("Was soll mit der Aufzeichnung geschehen?")), qPrintable(box.text));
        QCOMPARE(box.buttons, (QStringList{"Wiederherstellen", "Speichern unter…", "Verwerfen"}));
        QCOMPARE(box.icon, QMessageBox::Question);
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
    QCOMPARE(recording::leftJournals(m_folder), QStringList());
}

// A second journal cannot replace the one taken over: it is offered to be
// saved or discarded.
void TestJournalOffer::onlyTheFirstTakenOver()
{
    const QString first = leaveJournal(m_folder, kStatuses);
    const QString second = leaveJournal(m_folder, std::span(kStatuses).first(2));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
    OfferWindows w;
    QVERIFY(w.ready());
    w.boxes.setAnswer(QStringLiteral("Wiederherstellen"));
    // The first box is answered "Wiederherstellen", every later one "Verwerfen".
    w.boxes.whenShown = [&w](const MessageBoxWatcher::Box &) {
        if (w.boxes.boxes().size() > 1)
            w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    };
    w.shell.offerLeftJournals(m_folder);

    QCOMPARE(w.boxes.boxes().size(), 3); // the second's "Verwerfen" asked once more
    QCOMPARE(w.boxes.boxes()[1].buttons, (QStringList{"Speichern unter…", "Behalten", "Verwerfen"}));
    QVERIFY2(w.boxes.boxes()[1].text.contains(QStringLiteral(": 2 Zeilen, davon 2 nicht gespeichert.")),
             qPrintable(w.boxes.boxes()[1].text));
    QVERIFY2(w.boxes.boxes()[1].text.contains(QStringLiteral("Wiederherstellen geht jetzt nicht")),
             qPrintable(w.boxes.boxes()[1].text));
    QCOMPARE(w.rows(), int(kStatuses.size()));
    QVERIFY(QFile::exists(first));
    QVERIFY(!QFile::exists(second));
    w.boxes.whenShown = {};
    w.boxes.setAnswer(QStringLiteral("Nein"));
}

// The save dialog cancelled: the same box again.
void TestJournalOffer::cancelledSaveOffersAgain()
{
    const QString journal = leaveJournal(m_folder, kStatuses);
    OfferWindows w;
    QVERIFY(w.ready());
    w.boxes.setAnswer(QStringLiteral("Speichern unter…"));
    w.boxes.whenShown = [&w](const MessageBoxWatcher::Box &) {
        if (w.boxes.boxes().size() > 1)
            w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    };
    FileDialogDriver dialogs; // no name: Escape
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(dialogs.dialogsSeen(), 1);
    QCOMPARE(w.boxes.boxes().size(), 3); // the box again, then "Verwerfen" asked once more
    QCOMPARE(w.boxes.boxes()[1].text, w.boxes.boxes()[0].text);
    QVERIFY(!QFile::exists(journal));
    w.boxes.whenShown = {};
}

// Escape (or the window's close, or the tool's end by a signal) answers
// nothing: the journal stays for the next start, and the next one is offered.
void TestJournalOffer::escapeLeavesItForLater()
{
    const QString first = leaveJournal(m_folder, kStatuses);
    const QString second = leaveJournal(m_folder, std::span(kStatuses).first(2));
    OfferWindows w;
    QVERIFY(w.ready());
    w.boxes.setClosing(false);
    w.boxes.whenShown = [](const MessageBoxWatcher::Box &) {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    };
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.boxes.boxes().size(), 2);
    QVERIFY(w.form2.isHidden());
    QCOMPARE(w.rows(), 0);
    QCOMPARE(recording::leftJournals(m_folder).size(), 2);
    QVERIFY(QFile::exists(first) && QFile::exists(second));
    w.boxes.whenShown = {};
}

// Another instance takes the journal over while the box is open: neither
// "Wiederherstellen" nor "Verwerfen" touches it; each says why in one box.
void TestJournalOffer::takenByAnotherMeanwhile()
{
    const QString journal = leaveJournal(m_folder, kStatuses);
    recording::Recorder other;
    OfferWindows w;
    QVERIFY(w.ready());
    w.boxes.setAnswer(QStringLiteral("Wiederherstellen"));
    w.boxes.whenShown = [&](const MessageBoxWatcher::Box &) {
        if (w.boxes.boxes().size() == 1)
            other.recover(journal);
        else
            w.boxes.setAnswer(QStringLiteral("Verwerfen"));
    };
    w.shell.offerLeftJournals(m_folder);

    QStringList shown;
    for (const MessageBoxWatcher::Box &box : w.boxes.boxes())
        shown << (box.icon == QMessageBox::Critical ? QStringLiteral("error") : box.buttons.join(u'|'));
    QCOMPARE(shown, (QStringList{"Wiederherstellen|Speichern unter…|Verwerfen", "error",
                                 "Wiederherstellen|Speichern unter…|Verwerfen", "Behalten|Verwerfen", "error"}));
    QVERIFY2(w.boxes.boxes()[1].text.contains(QStringLiteral("anderen laufenden Programm")),
             qPrintable(w.boxes.boxes()[1].text));
    QVERIFY(w.form2.isHidden());
    QCOMPARE(w.rows(), 0);
    QVERIFY(QFile::exists(journal));
    QCOMPARE(other.size(), kStatuses.size());
    w.boxes.whenShown = {};
}

// A journal whose lines this version does not know: named, kept as it is
// with "Behalten", and offered again at the next start.
void TestJournalOffer::foreignJournalLeftAlone()
{
    std::string header = recording::headerLine(QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    header.replace(header.find(";" + std::to_string(recording::kJournalVersion) + ";"), 3, ";7;");
    const QByteArray bytes = QByteArray::fromStdString(header) + QByteArray(recording::kLineLength - 1, '0') + '\n';
    const QString path = QDir(m_folder).filePath(QStringLiteral("aufzeichnung-fremd.journal"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    for (int start = 0; start < 2; ++start) {
        OfferWindows w;
        QVERIFY(w.ready());
        w.boxes.setAnswer(QStringLiteral("Behalten"));
        w.shell.offerLeftJournals(m_folder);
        QCOMPARE(w.boxes.boxes().size(), 1);
        const MessageBoxWatcher::Box &box = w.boxes.boxes()[0];
        QVERIFY2(box.text.contains(QStringLiteral("anderen Version")), qPrintable(box.text));
        QVERIFY2(QString(box.text).remove(QChar(0x200B)).contains(path), qPrintable(box.text));
        QCOMPARE(box.buttons, (QStringList{"Behalten", "Verwerfen"}));
        QVERIFY(w.form2.isHidden());
        QCOMPARE(w.rows(), 0);
        QCOMPARE(readAll(path), bytes);
    }
}

// Cut before its header reached the disk, a journal holds nothing: removed
// without a box.
void TestJournalOffer::emptyJournalRemoved()
{
    const QString path = QDir(m_folder).filePath(QStringLiteral("aufzeichnung-leer.journal"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    OfferWindows w;
    QVERIFY(w.ready());
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.boxes.boxes().size(), 0);
    QVERIFY(!QFile::exists(path));
}

void TestJournalOffer::textTellsTheTruth_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("says");
    QTest::newRow("most rows saved") << 17 << 3 << ": 20 Zeilen, davon 3 nicht gespeichert.";
    QTest::newRow("with output writes") << 0 << 3 << "Sie enthält die Ausgaben an das Datenregister.";
    QTest::newRow("without output writes") << 0 << 0 << "Ausgaben an das Datenregister enthält sie keine.";
}

// The box counts the unsaved rows, not all of them, and says whether the
// output writes are in it; Escape leaves it as it is.
void TestJournalOffer::textTellsTheTruth()
{
    QFETCH(int, saved);
    QFETCH(int, writes);
    QFETCH(QString, says);
    const QString journal = leaveWrittenJournal(m_folder, std::size_t(saved), writes);
    QVERIFY(!journal.isEmpty());
    OfferWindows w;
    QVERIFY(w.ready());
    w.boxes.setClosing(false);
    w.boxes.whenShown = [](const MessageBoxWatcher::Box &) {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    };
    w.shell.offerLeftJournals(m_folder);
    QCOMPARE(w.boxes.boxes().size(), 1);
    QVERIFY2(w.boxes.boxes()[0].text.contains(says), qPrintable(w.boxes.boxes()[0].text));
    QVERIFY(QFile::exists(journal));
    w.boxes.whenShown = {};
}

// "Speichern unter…" as .vcd carries the journal's output writes.
void TestJournalOffer::savedWithItsWrites()
{
    const QString journal = leaveWrittenJournal(m_folder, 0, 5);
    QTemporaryDir files;
    OfferWindows w;
    QVERIFY(w.ready());
    w.boxes.setAnswer(QStringLiteral("Speichern unter…"));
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
    w.boxes.setAnswer(QStringLiteral("Speichern unter…"));
    w.boxes.whenShown = [&w](const MessageBoxWatcher::Box &) {
        if (w.boxes.boxes().size() == 2)
            w.boxes.setAnswer(QStringLiteral("OK"));
    };
    FileDialogDriver dialogs;
    dialogs.setName(files.filePath(QStringLiteral("gerettet.csv")));
    w.shell.offerLeftJournals(m_folder);
    QVERIFY(w.boxes.boxes().size() >= 2);
    QVERIFY2(w.boxes.boxes()[1].text.startsWith(QStringLiteral("Eine Zeile im Journal ist beschädigt")),
             qPrintable(w.boxes.boxes()[1].text));
    QVERIFY2(w.boxes.boxes()[1].text.contains(QStringLiteral("die übrigen 19 Zeilen")), qPrintable(w.boxes.boxes()[1].text));
    const QList<QByteArray> lines = readAll(files.filePath(QStringLiteral("gerettet.csv"))).split('\n');
    QCOMPARE(lines.size(), 19 + 2);
    QVERIFY(!QFile::exists(journal));
    w.boxes.whenShown = {};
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
