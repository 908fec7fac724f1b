// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Every writer, fed by a recording whose rows fail to read from a chosen row
// on (as a journal does whose file fails): the save fails with a message that
// names the rows, the target stays as it was (absent, or with its old bytes),
// no temporary file is left, and a .csv's saves remember nothing new.
#include "recording/files/atomic_file.h"
#include "recording/files/csv_writer.h"
#include "recording/files/save_by_suffix.h"
#include "recording/sample_source.h"
#include "recording/write_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows at 5 ms steps; every read that reaches row `failsAt` reports failure.
class FailingSource final : public recording::SampleSource {
public:
    FailingSource(std::size_t rows, std::size_t failsAt) : m_rows(rows), m_failsAt(failsAt) {}
    [[nodiscard]] std::size_t size() const override { return m_rows; }
    bool read(std::size_t first, std::span<recording::Sample> out) const override
    {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {std::int64_t(first + i) * 5000, std::int32_t(first + i) * 5, std::uint8_t(0x78 + (i & 1) * 8)};
        return first + out.size() <= m_failsAt;
    }
    [[nodiscard]] recording::Columns columns() const override { return {}; }

private:
    std::size_t m_rows;
    std::size_t m_failsAt;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FailingReadTest : public QObject {
    Q_OBJECT
private slots:
    void saveFailsAndLeavesTarget_data();
    void saveFailsAndLeavesTarget();
};

void FailingReadTest::saveFailsAndLeavesTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before"); // empty: no file there
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("failsAt");
    const QByteArray oldCsv = QByteArray("\xEF\xBB\xBF") + recording::csvHeader() + "1;0;08:00:00,000;120\r\n";
    QTest::newRow("csv, new file, first row fails") << "a.csv" << QByteArray() << 10 << 0;
    QTest::newRow("csv, new file, fails in the second block") << "a.csv" << QByteArray() << 70'000 << 66'000;
    QTest::newRow("csv, appending to a file, last row fails") << "a.csv" << oldCsv << 100 << 99;
    QTest::newRow("xlsx, new file, fails in the middle") << "a.xlsx" << QByteArray() << 10'000 << 5'000;
    QTest::newRow("xlsx, replacing a file, first row fails") << "a.xlsx" << QByteArray("old workbook") << 10 << 0;
    QTest::newRow("vcd, new file, last row fails") << "a.vcd" << QByteArray() << 5'000 << 4'999;
    QTest::newRow("vcd, replacing a file, fails in the middle") << "a.vcd" << QByteArray("old dump") << 100 << 50;
}

void FailingReadTest::saveFailsAndLeavesTarget()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(int, rows);
    QFETCH(int, failsAt);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    recording::CsvSaves saves;
    const FailingSource source{std::size_t(rows), std::size_t(failsAt)};
    QString message;
    try {
        recording::saveBySuffix(path, source, recording::WriteLog{}, &saves);
    } catch (const recording::SaveError &error) {
        message = error.message();
    }
    QVERIFY2(!message.isEmpty(), "the save reported success");
    QVERIFY2(message.contains(name) && message.contains(QStringLiteral("ließen sich nicht lesen")),
             qPrintable(message));
    QCOMPARE(QFileInfo::exists(path), !before.isEmpty());
    QCOMPARE(contents(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before.isEmpty() ? QStringList() : QStringList{name});
    QVERIFY(saves.empty());
}

QTEST_GUILESS_MAIN(FailingReadTest)
#include "tst_failing_read.moc"
