// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The .xlsx file read back by openpyxl, replacing a file, the workbook library
// opened only by an .xlsx save, and its temporary files beside the target.
#include "recording/files/xlsx_library.h"
#include "recording/files/xlsx_writer.h"
#include "saved_files.h"
#include "small_file_system.h"
#include "test_locale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

using recording::Sample;

// Registers the sample vector with Qt's meta-type system so that it can be carried in a QVariant.
Q_DECLARE_METATYPE(std::vector<Sample>)

namespace {

// Tells whether the workbook library is already mapped into this process, without loading it.
[[nodiscard]] bool xlsxLibraryLoaded()
{
    // With RTLD_NOLOAD, dlopen returns a handle only when the library is already loaded. A
    // successful call still takes a reference, so it is released at once to leave the load count
    // as it was.
    void *handle = ::dlopen(VELKAN_XLSXWRITER_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

} // namespace

class TestXlsxWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void xlsxReadBack();
    void xlsxReplacesAFile();
    void xlsxLibraryOpenedBySave();
    void xlsxLibraryUnusable_data();
    void xlsxLibraryUnusable();
    void xlsxTemporaryFilesBesideTarget_data();
    void xlsxTemporaryFilesBesideTarget();

private:
    // Records whether the library was in the process before any test ran. QTest runs the slots in
    // their declared order, and xlsxReadBack saves a workbook before xlsxLibraryOpenedBySave, so
    // only this early snapshot can show the library's absence at start.
    bool m_xlsxLibraryAtStart = false;
};

void TestXlsxWriter::initTestCase()
{
    // This runs before any save, because xlsxLibraryOpenedBySave depends on this value.
    m_xlsxLibraryAtStart = xlsxLibraryLoaded();
    const QString problem = testLocaleProblem();
    // An empty string means the locale is usable. Any text fails the case and becomes its message.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestXlsxWriter::xlsxReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("messung.xlsx"));
    recording::saveXlsx(path, recording::SampleSpan(kSamples));
    // The save must leave nothing in the folder besides the workbook, so the list of other files
    // must be empty.
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("messung.xlsx")}), QStringList{});

    QProcess reader;
    // The reader script prints the workbook as JSON: "freeze" names the frozen cell, and "rows"
    // holds each cell as a pair of type and value. The wait allows a minute for Python to start on
    // a loaded machine.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELKAN_READ_XLSX), path});
    QVERIFY(reader.waitForFinished(60'000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2")); // the header row stays in view
    const QJsonArray rows = book["rows"].toArray();
    // One header row followed by the three data rows that are compared against kRows.
    QCOMPARE(rows.size(), 4);

    QStringList header;
    for (const QJsonValue cell : rows[0].toArray()) {
        QCOMPARE(cell[0].toString(), QStringLiteral("text"));
        header << cell[1].toString();
    }
    QCOMPARE(header.join(u';'), QString::fromUtf8(kHeader));

    for (int r = 1; r < rows.size(); ++r) {
        QStringList cells;
        const QJsonArray row = rows[r].toArray();
        for (int c = 0; c < row.size(); ++c) {
            const QString type = row[c][0].toString();
            // Column 2 is the only time column; every other cell must come back as a number.
            QCOMPARE(type, c == 2 ? QStringLiteral("time") : QStringLiteral("number"));
            // The workbook's time uses a decimal point, which becomes a comma to match the
            // expected text. Numbers go through QString::number, so a stored 5.0 becomes "5".
            cells << (c == 2 ? row[c][1].toString().replace(u'.', u',')
                             : QString::number(row[c][1].toDouble()));
        }
        QCOMPARE(cells.join(u';'), kRows[r - 1]);
    }
}

void TestXlsxWriter::xlsxReplacesAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.xlsx"));
    writeFile(path, "not a workbook");
    recording::saveXlsx(path, recording::SampleSpan(kSamples));
    // Every zip archive begins with the bytes "PK", so the text that was there before has been
    // replaced by a workbook.
    QVERIFY(readAll(path).startsWith("PK")); // a zip archive now
    QCOMPARE(strayFiles(dir.path(), {QStringLiteral("alt.xlsx")}), QStringList{});
}

// The program starts without the workbook library; the first .xlsx save opens it.
void TestXlsxWriter::xlsxLibraryOpenedBySave()
{
    // Fails if anything loaded the library before a save needed it.
    QVERIFY2(!m_xlsxLibraryAtStart, "libxlsxwriter was loaded before any .xlsx save");
    QTemporaryDir dir;
    recording::saveXlsx(dir.filePath(QStringLiteral("a.xlsx")), recording::SampleSpan(kSamples));
    // The library is checked twice: once through the dynamic loader, and once through the
    // program's own record of it.
    QVERIFY(xlsxLibraryLoaded());
    QVERIFY(recording::XlsxLibrary::installed().loaded());
}

void TestXlsxWriter::xlsxLibraryUnusable_data()
{
    // Each row gives a library file name and the start of the error that loading it must produce.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray("libvelkan-nosuch.so.0")
                             << "die Bibliothek für .xlsx-Dateien (libvelkan-nosuch.so.0) fehlt: ";
    // libz.so.1 exists and loads, but it lacks the functions the writer looks up, so it is
    // rejected as not fitting.
    QTest::newRow("without the workbook functions")
        << QByteArray("libz.so.1") << "die Bibliothek für .xlsx-Dateien (libz.so.1) passt nicht: ";
}

void TestXlsxWriter::xlsxLibraryUnusable()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    const recording::XlsxLibrary library = recording::XlsxLibrary::load(file.constData());
    QVERIFY(!library.loaded());
    // Only the prefix is fixed; the text after the colon is not compared.
    QVERIFY2(library.error.startsWith(error), qPrintable(library.error));
}

void TestXlsxWriter::xlsxTemporaryFilesBesideTarget_data()
{
    QTest::addColumn<bool>("targetOnSmallDisk");
    // An empty cause means the save must succeed. QString::contains of an empty string is always
    // true, so the file-existence check carries that case.
    QTest::addColumn<QString>("cause"); // empty: saved
    QTest::newRow("TMPDIR full, the target's disk has room") << false << QString();
    QTest::newRow("the target's disk full") << true << QStringLiteral("kein Platz mehr auf dem Datenträger (ENOSPC)");
}

// libxlsxwriter's own temporary files go beside the target, not to TMPDIR;
// its "[ERROR]" lines reach standard error only through the save's message.
void TestXlsxWriter::xlsxTemporaryFilesBesideTarget()
{
    QFETCH(bool, targetOnSmallDisk);
    QFETCH(QString, cause);

    // A 64 KiB file system gives a disk that a large workbook's temporary files would fill.
    // Without it, the test is skipped.
    const SmallFileSystem small("64k");
    if (!small.mounted())
        QSKIP(small.whyNot());
    QTemporaryDir roomy;
    // In the first row the target sits on a roomy disk, so the save can succeed only if its
    // temporary files avoid the small TMPDIR.
    const QString folder = targetOnSmallDisk ? small.path() : roomy.path();
    const QString path = QDir(folder).filePath(QStringLiteral("messung.xlsx"));
    QTemporaryDir errorsDir;
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    // Both rows point TMPDIR at the small disk. Any temporary file written there would fill it.
    qputenv("TMPDIR", QFile::encodeName(small.path()));

    const QString errorsPath = errorsDir.filePath(QStringLiteral("stderr"));
    // The number of open descriptors is counted before the save, so a leak shows in the final
    // comparison.
    const int descriptors = openDescriptors();
    QString error;
    {
        // Standard error to a file for the save, as a terminal would show it.
        std::fflush(stderr);
        // The original standard error is kept as a duplicate. The file then replaces descriptor 2,
        // and the extra descriptor is closed so the count stays balanced.
        const int savedStderr = ::dup(2);
        const int errors = ::open(QFile::encodeName(errorsPath).constData(), O_WRONLY | O_CREAT, 0600);
        ::dup2(errors, 2);
        ::close(errors);
        // Twenty thousand rows are enough to make the library spill to its temporary files.
        error = save(path, manySamples(20'000));
        // stdio buffers are flushed before descriptor 2 is restored. Otherwise, buffered library
        // output would land on the real terminal instead of the file.
        std::fflush(stderr);
        ::dup2(savedStderr, 2);
        ::close(savedStderr);
    }
    qputenv("TMPDIR", savedTmpdir);

    QVERIFY2(error.contains(cause), qPrintable(error));
    QCOMPARE(QFileInfo::exists(path), cause.isEmpty());
    // Nothing may reach standard error. Any library "[ERROR]" line has to arrive through the
    // returned message instead.
    QCOMPARE(readAll(errorsPath), QByteArray());
    // The small disk must be empty in both rows, whether the save succeeded or failed.
    QCOMPARE(strayFiles(small.path(), {}), QStringList{});
    // The roomy folder holds the workbook when the save succeeded, and nothing otherwise.
    QCOMPARE(strayFiles(roomy.path(), cause.isEmpty() ? QStringList{QStringLiteral("messung.xlsx")} : QStringList{}),
             QStringList{});
    QCOMPARE(openDescriptors(), descriptors);
}

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsx_writer.moc"
