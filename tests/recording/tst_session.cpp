// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording session driven by actions as the input window drives it: the
// rows, writes, unsaved rows and ACK count they leave, the files its saves
// write, and a save that runs while readings go on.
#include "recording/session.h"

#include "recording/files/save_job.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using recording::Session;
using recording::SaveJob;
using namespace std::chrono_literals;

namespace {

// The ACK line (pin 10) high in the status byte.
constexpr std::uint8_t kAckHigh = 0x40;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a session through actions separated by ", ": "start", "pause",
// "clear", "N readings" (ACK high on every second one, a write of the data
// register before each), "save" (to a.csv in `dir`, waited for), "save
// failing" (to a folder that is not there).
class Driver {
public:
    explicit Driver(const QString &dir) : m_dir(dir) {}

    void run(const QString &actions)
    {
        for (const QString &action : actions.split(QStringLiteral(", ")))
            step(action);
    }

    Session session;
    QList<SaveJob::End> ends;

private:
    void step(const QString &action)
    {
        if (action == QStringLiteral("start")) {
            session.start(next(), m_latch);
        } else if (action == QStringLiteral("pause")) {
            session.pause();
        } else if (action == QStringLiteral("clear")) {
            session.clear();
        } else if (action.startsWith(QStringLiteral("save"))) {
            const bool failing = action.endsWith(QStringLiteral("failing"));
            session.beginSave(m_dir + (failing ? QStringLiteral("/fehlt/a.csv") : QStringLiteral("/a.csv")));
            ends << session.endSave()->end;
        } else if (action.endsWith(QStringLiteral(" readings"))) {
            const int count = action.section(u' ', 0, 0).toInt();
            for (int i = 0; i < count; ++i) {
                session.noteWrite(++m_latch, next());
                const std::uint8_t status = (m_readings++ % 2) ? kAckHigh : 0;
                session.take({status, -1, 0x04, {}}, next(), 1000, m_latch);
            }
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown action: ") + action));
        }
    }
    recording::Session::Clock::time_point next() { return m_now += 5ms; }

    QString m_dir;
    recording::Session::Clock::time_point m_now{};
    std::uint8_t m_latch = 0;
    int m_readings = 0;
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void saveWhileReadingsGoOn();
    void cancelledSaveLeavesTheTarget();
};

void TestSession::actions_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("unsaved");
    QTest::addColumn<int>("ack");
    QTest::addColumn<int>("savedLines"); // rows in a.csv, -1 where there is none

    // Each start writes the latched byte where it changed; each reading adds a write.
    QTest::newRow("start, 3 readings, pause, 2 readings, save")
        << "start, 3 readings, pause, 2 readings, save" << 3 << 4 << 0 << 1 << 3;
    QTest::newRow("readings before a start are not kept") << "2 readings, start, 2 readings" << 2 << 3 << 2 << 1 << -1;
    QTest::newRow("going on after a pause holds the ACK count")
        << "start, 4 readings, pause, start, 4 readings" << 8 << 9 << 8 << 4 << -1;
    QTest::newRow("saved, then more rows: only those are unsaved")
        << "start, 3 readings, save, 2 readings" << 5 << 6 << 2 << 2 << 3;
    QTest::newRow("saved twice to one .csv: each row once") << "start, 3 readings, save, 2 readings, save" << 5 << 6
                                                            << 0 << 2 << 5;
    QTest::newRow("clear while recording begins anew at 0 ACK")
        << "start, 4 readings, clear, 3 readings" << 3 << 3 << 3 << 1 << -1;
    QTest::newRow("a failing save marks nothing saved") << "start, 3 readings, save failing" << 3 << 4 << 3 << 1 << -1;
    QTest::newRow("cleared after a save, saved again: the new rows from 1")
        << "start, 2 readings, save, clear, start, 3 readings, save" << 3 << 4 << 0 << 1 << 5;
}

void TestSession::actions()
{
    QFETCH(QString, actions);
    QFETCH(int, rows);
    QFETCH(int, writes);
    QFETCH(int, unsaved);
    QFETCH(int, ack);
    QFETCH(int, savedLines);

    QTemporaryDir dir;
    Driver driver(dir.path());
    driver.run(actions);
    const recording::Recorder &recorder = driver.session.recorder();
    QCOMPARE(int(recorder.size()), rows);
    QCOMPARE(int(recorder.writes().size()), writes);
    QCOMPARE(int(recorder.unsavedRows()), unsaved);
    QCOMPARE(int(driver.session.ack().count()), ack);
    if (rows > 0)
        QCOMPARE(int(recorder.at(recorder.size() - 1).ackPulses), ack);
    const QByteArray file = readAll(dir.filePath(QStringLiteral("a.csv")));
    QCOMPARE(file.isEmpty() ? -1 : int(file.count("\r\n")) - 1, savedLines);
    QCOMPARE(driver.ends.contains(SaveJob::End::Failed), actions.endsWith(QStringLiteral("failing")));
}

void TestSession::saveWhileReadingsGoOn()
{
    // A journal-backed recording long enough that its tail moves on into the
    // journal while the save reads: the file holds exactly the rows there
    // were at the save's start, each as it was recorded.
    QTemporaryDir dir;
    Session session;
    session.recorder().useJournal(dir.path(), QStringLiteral("test"));
    Session::Clock::time_point now{};
    int msOfDay = 0;
    const auto take = [&](int count) {
        for (int i = 0; i < count; ++i, ++msOfDay)
            session.take({std::uint8_t(msOfDay % 256), -1, 0x04, {}}, now += 1ms, msOfDay, 0);
    };
    session.start(now, 0);
    take(200'000);
    const QString path = dir.filePath(QStringLiteral("lang.csv"));
    session.beginSave(path);
    // Readings go on, and the tail is trimmed into the journal meanwhile.
    while (!session.save()->finished())
        take(500);
    take(20'000);
    const std::optional<SaveJob::Outcome> outcome = session.endSave();
    QVERIFY(outcome);
    QCOMPARE(outcome->end, SaveJob::End::Saved);
    QCOMPARE(session.recorder().unsavedRows(), session.recorder().size() - 200'000);

    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.size(), 200'000 + 2); // header, rows, the empty piece after the last line end
    for (int row : {0, 4095, 4096, 99'999, 199'999}) {
        const QList<QByteArray> fields = lines[row + 1].split(';');
        QCOMPARE(fields[0].toInt(), row + 1);
        QCOMPARE(fields[1].toInt(), row + 1); // ms since the beginning
    }
}

void TestSession::cancelledSaveLeavesTheTarget()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.xlsx"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the file as it was");
    }
    Session session;
    Session::Clock::time_point now{};
    session.start(now, 0);
    for (int i = 0; i < 300'000; ++i)
        session.take({0, -1, 0x04, {}}, now += 1ms, i, 0);
    session.beginSave(path);
    session.cancelSave();
    const std::optional<SaveJob::Outcome> outcome = session.endSave();
    QVERIFY(outcome);
    QCOMPARE(outcome->end, SaveJob::End::Cancelled);
    QCOMPARE(readAll(path), QByteArray("the file as it was"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("alt.xlsx")});
    QCOMPARE(session.recorder().unsavedRows(), session.recorder().size());
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
