// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A long recording saved from the input window while it goes on: readings
// go on during the save, "Abbrechen" leaves the target as it was, a second
// "Speichern…" and "Leeren" during the save ask first, and the progress
// says how far the save is.
#include "file_dialog_driver.h"
#include "forms/recording_panel.h"
#include "forms/save_progress.h"
#include "recording/journal/journal_writer.h"
#include "test_main.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRows = 600'000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A journal of kRows rows, as a killed run leaves it; its path.
QString leaveLongJournal(const QString &folder)
{
    const auto writer =
        recording::JournalWriter::create(folder, QDateTime::currentDateTime(), QStringLiteral("simuliert"));
    for (std::size_t i = 0; i < kRows; ++i)
        writer->append({std::int64_t(i) * 1'000, 8 * 3600 * 1000 + int(i % 1000), std::uint8_t(0x78 ^ (i & 0x80))});
    return writer->waitDurable() ? writer->path() : QString();
}

struct SaveWindows : Windows {
    SaveWindows() { ui.Eingabe1->trigger(); }

    forms::RecordingPanel *panel() { return child<forms::RecordingPanel>(form2, "RecordingPanel1"); }
    QPushButton *button(const char *name) { return child<QPushButton>(form2, name); }
    // The rows of the recording, as the window counts them.
    int rows() { return child<QLabel>(form2, "Label_Zeilen")->text().section(u' ', 0, 0).toInt(); }
    int statusReads() const
    {
        return int(std::count_if(port.calls().begin(), port.calls().end(), [](const RecordingPort::Call &c) {
            return c.operation == RecordingPort::Operation::In && c.port == 889;
        }));
    }
    // The progress window while it is shown.
    forms::SaveProgress *progress()
    {
        auto *dialog = form2.findChild<forms::SaveProgress *>(QStringLiteral("Dialog_Speichern"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Restores the long journal and records on at 5 ms.
    void recordOnLong(const QString &journal)
    {
        QVERIFY(panel()->recover(journal));
        auto *box = child<QComboBox>(form2, "ComboBox_Intervall");
        box->setCurrentIndex(box->findData(5));
        QTest::mouseClick(button("Btn_Aufzeichnen"), Qt::LeftButton);
    }
};

// Calls `step` every 10 ms while the save runs, with the progress window.
class DuringSave : public QObject {
public:
    DuringSave(SaveWindows &w, std::function<void(forms::SaveProgress &)> step) : m_step(std::move(step))
    {
        connect(&m_timer, &QTimer::timeout, this, [this, &w] {
            if (forms::SaveProgress *progress = w.progress(); progress && !w.boxes.isBoxOpen())
                m_step(*progress);
        });
        m_timer.start(10);
    }

private:
    std::function<void(forms::SaveProgress &)> m_step;
    QTimer m_timer;
};

int rowsShown(const forms::SaveProgress &progress)
{
    // "Speichern: 12 345 von …": the rows written so far.
    QString text = child<QLabel>(progress, "Label_Speichern")->text().section(QStringLiteral(" von"), 0, 0);
    return text.remove(QStringLiteral("Speichern: ")).remove(QChar(0x00A0)).toInt();
}

} // namespace

class TestBackgroundSave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_journal;

private slots:
    void initTestCase();
    void init();

    void progressText_data();
    void progressText();
    void readingsGoOnWhileSaving();
    void cancelLeavesTheTarget();
    void secondSaveAndClearAskFirst();
};

void TestBackgroundSave::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_journal = leaveLongJournal(m_dir.filePath(QStringLiteral("vorlage")));
    QVERIFY(!m_journal.isEmpty());
}

void TestBackgroundSave::init()
{
    // Each test takes over a copy: the window appends to what it restores.
    const QString copy = m_dir.filePath(QStringLiteral("journal.velkan"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_journal, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
}

void TestBackgroundSave::progressText_data()
{
    QTest::addColumn<qulonglong>("done");
    QTest::addColumn<qulonglong>("all");
    QTest::addColumn<int>("runningMs");
    QTest::addColumn<QString>("text");

    // "_" stands for the space that does not break between groups of digits.
    const auto text = [](const char *shown) { return QString::fromUtf8(shown).replace(u'_', QChar(0x00A0)); };
    QTest::newRow("at the beginning: no time left yet")
        << 0ull << 3'000'000ull << 0 << text("Speichern: 0 von 3_000_000 Zeilen");
    QTest::newRow("too early to tell the rest") << 1000ull << 3000ull << 100
                                                << text("Speichern: 1_000 von 3_000 Zeilen");
    QTest::newRow("seconds left, rounded up")
        << 1'234'567ull << 3'000'000ull << 1500 << text("Speichern: 1_234_567 von 3_000_000 Zeilen, noch 3 s");
    QTest::newRow("minutes left") << 100'000ull << 17'280'000ull << 10'000
                                  << text("Speichern: 100_000 von 17_280_000 Zeilen, noch 29 min");
}

void TestBackgroundSave::progressText()
{
    QFETCH(qulonglong, done);
    QFETCH(qulonglong, all);
    QFETCH(int, runningMs);
    QFETCH(QString, text);
    QCOMPARE(forms::SaveProgress::text(done, all, std::chrono::milliseconds(runningMs)), text);
}

void TestBackgroundSave::readingsGoOnWhileSaving()
{
    SaveWindows w;
    w.recordOnLong(m_dir.filePath(QStringLiteral("journal.velkan")));
    const QString path = m_dir.filePath(QStringLiteral("lang.csv"));
    QFile::remove(path);
    int readsAtFirst = -1;
    int readsAtLast = -1;
    int mostShown = 0;
    DuringSave watch(w, [&](forms::SaveProgress &progress) {
        if (readsAtFirst < 0)
            readsAtFirst = w.statusReads();
        readsAtLast = w.statusReads();
        mostShown = std::max(mostShown, rowsShown(progress));
    });
    FileDialogDriver dialogs;
    dialogs.setName(path);
    QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
    QCOMPARE(dialogs.dialogsSeen(), 1);
    QVERIFY(w.boxes.boxes().isEmpty());
    QVERIFY2(readsAtFirst >= 0, "the progress was never shown");
    QVERIFY2(readsAtLast > readsAtFirst, "no reading while the save ran");
    QVERIFY(mostShown > 0);
    QVERIFY(!w.progress());
    // The file holds the rows there were at the save's start, the recording goes on.
    const QByteArray bytes = readAll(path);
    const int saved = int(bytes.count("\r\n")) - 1;
    QVERIFY2(saved > int(kRows) && saved < w.rows(), qPrintable(QStringLiteral("%1 of %2").arg(saved).arg(w.rows())));
    QVERIFY(bytes.endsWith("\r\n"));
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
    // Rows came after the save: closing asks.
    w.boxes.setAnswer(QStringLiteral("Nein"));
    w.form2.close();
    QCOMPARE(w.boxes.boxes().size(), 1);
    QVERIFY(w.boxes.boxes()[0].text.contains(QStringLiteral("noch nicht gespeichert")));
}

void TestBackgroundSave::cancelLeavesTheTarget()
{
    SaveWindows w;
    w.recordOnLong(m_dir.filePath(QStringLiteral("journal.velkan")));
    const QString path = m_dir.filePath(QStringLiteral("alt.xlsx"));
    const QByteArray before("die Datei, wie sie war");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(before);
    }
    w.boxes.setAnswer(QStringLiteral("&Ja")); // the file dialog's question whether to replace it
    bool clicked = false;
    DuringSave watch(w, [&](forms::SaveProgress &progress) {
        auto *cancel = child<QPushButton>(progress, "Btn_Abbrechen");
        if (!clicked && rowsShown(progress) > 0 && cancel->isEnabled()) {
            clicked = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    FileDialogDriver dialogs;
    dialogs.setName(path);
    QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
    QVERIFY(clicked);
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("alt*"), QStringLiteral(".velkan-*")},
                                          QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("alt.xlsx")});
    // No error box for a save the user cancelled; the recording is still unsaved.
    for (const MessageBoxWatcher::Box &box : w.boxes.boxes())
        QVERIFY2(box.icon != QMessageBox::Critical, qPrintable(box.text));
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
    w.boxes.clear();
    w.boxes.setAnswer(QStringLiteral("Nein"));
    w.form2.close();
    QCOMPARE(w.boxes.boxes().size(), 1);
}

void TestBackgroundSave::secondSaveAndClearAskFirst()
{
    SaveWindows w;
    w.recordOnLong(m_dir.filePath(QStringLiteral("journal.velkan")));
    const QString path = m_dir.filePath(QStringLiteral("zweimal.csv"));
    QFile::remove(path);
    w.boxes.setAnswer(QStringLiteral("Nein")); // to "Leeren": the recording stays, the save goes on
    int step = 0;
    DuringSave watch(w, [&](forms::SaveProgress &) {
        if (step == 0) {
            ++step;
            QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
        } else if (step == 1) {
            ++step;
            QTest::mouseClick(w.button("Btn_Leeren"), Qt::LeftButton);
        }
    });
    FileDialogDriver dialogs;
    dialogs.setName(path);
    QTest::mouseClick(w.button("Btn_Speichern"), Qt::LeftButton);
    QCOMPARE(dialogs.dialogsSeen(), 1); // the second "Speichern…" opened no dialog
    QCOMPARE(step, 2);
    QCOMPARE(w.boxes.boxes().size(), 2);
    QVERIFY2(w.boxes.boxes()[0].text.startsWith(QStringLiteral("Die Aufzeichnung wird gerade gespeichert.")),
             qPrintable(w.boxes.boxes()[0].text));
    QCOMPARE(w.boxes.boxes()[1].text, QStringLiteral("Die Aufzeichnung wird gerade gespeichert. Speichern abbrechen "
                                                     "und die Aufzeichnung leeren?"));
    QCOMPARE(w.boxes.boxes()[1].buttons, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}));
    // Declined: the save went through, the rows are still there.
    QVERIFY(w.rows() > int(kRows));
    QVERIFY(int(readAll(path).count("\r\n")) - 1 > int(kRows));
    QTest::mouseClick(w.button("Btn_Anhalten"), Qt::LeftButton);
    w.boxes.clear();
    w.form2.close();
}

VELKAN_TEST_MAIN(TestBackgroundSave)
#include "tst_background_save.moc"
