// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/xlsx_writer.h"

#include "recording/files/atomic_file.h"
#include "recording/files/rows_for_save.h"
#include "recording/files/xlsx_library.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <locale.h>
#include <sys/stat.h>

namespace recording {

namespace {

// Closes the workbook, which writes and frees it, unless that was done.
class Workbook {
public:
    Workbook(const XlsxLibrary &library, const QByteArray &path, const QByteArray &folder)
        : m_library(library), m_folder(folder)
    {
        lxw_workbook_options options{};
        // Each row goes to the disk as it is written, so a million rows need
        // no more memory than one.
        options.constant_memory = LXW_TRUE;
        // The library's own temporary files go beside the target too: the
        // target's file system has to hold the workbook anyway, while a full
        // or small TMPDIR would fail a save that has room.
        options.tmpdir = m_folder.data();
        m_workbook = m_library.workbookNewOpt(path.constData(), &options);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    ~Workbook()
    {
        if (m_workbook)
            (void)close();
    }
    [[nodiscard]] lxw_workbook *get() const { return m_workbook; }

    // The library leaves a sheet's temporary file open when closing the
    // workbook fails (on a full disk, say): a descriptor on a deleted file for
    // the rest of the program, and after a few such saves the next dialog or
    // event loop finds none left. The file is remembered here and closed
    // after the library, where the library did not.
    void watchSheetFile(const lxw_worksheet *sheet)
    {
        if (!sheet || !sheet->optimize_tmpfile)
            return;
        m_sheetFile = sheet->optimize_tmpfile;
        m_sheetDescriptor = ::fileno(m_sheetFile);
        if (::fstat(m_sheetDescriptor, &m_sheetStatus) != 0)
            m_sheetFile = nullptr;
    }

    [[nodiscard]] lxw_error close()
    {
        errno = 0;
        const lxw_error result = m_library.workbookClose(std::exchange(m_workbook, nullptr));
        const int error = errno;
        // Still open on the same file means the library did not close it, so
        // its stream is still valid to close.
        struct stat now {};
        if (m_sheetFile && ::fstat(m_sheetDescriptor, &now) == 0 && now.st_dev == m_sheetStatus.st_dev &&
            now.st_ino == m_sheetStatus.st_ino)
            std::fclose(m_sheetFile);
        m_sheetFile = nullptr;
        errno = error;
        return result;
    }

private:
    const XlsxLibrary &m_library;
    QByteArray m_folder;
    lxw_workbook *m_workbook = nullptr;
    std::FILE *m_sheetFile = nullptr;
    int m_sheetDescriptor = -1;
    struct stat m_sheetStatus {};
};

// libxlsxwriter reports its faults as "[ERROR] ..." lines on stderr. While
// this lives they go to a buffer instead, so that a failed save tells its
// cause once, in the tool's own German message, and not in English lines on
// the terminal beside it.
class LibraryMessages {
public:
    LibraryMessages()
    {
        m_stream = ::open_memstream(&m_buffer, &m_size);
        if (!m_stream)
            return;
        std::fflush(stderr);
        m_stderr = std::exchange(stderr, m_stream);
    }
    LibraryMessages(const LibraryMessages &) = delete;
    LibraryMessages &operator=(const LibraryMessages &) = delete;
    ~LibraryMessages()
    {
        if (!m_stream)
            return;
        const QStringList lines = take();
        stderr = m_stderr;
        std::fclose(m_stream);
        std::free(m_buffer);
        // The lines of a save that went through (warnings) go on as the tool's
        // own; those of a failed one are in its message already.
        if (std::uncaught_exceptions() == m_uncaught)
            for (const QString &line : lines)
                std::fprintf(stderr, "velkan: .xlsx: %s\n", line.toLocal8Bit().constData());
    }

    // The lines since the last call, without their "[ERROR]" marks.
    [[nodiscard]] QStringList take()
    {
        if (!m_stream || std::fflush(m_stream) != 0)
            return {};
        QStringList lines;
        const QString text = QString::fromLocal8Bit(m_buffer + m_taken, qsizetype(m_size - m_taken));
        m_taken = m_size;
        for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
            line.remove(QRegularExpression(QStringLiteral("^\\[(ERROR|WARNING)\\](\\[[^]]*\\])?:? *")));
            lines << line.trimmed();
        }
        return lines;
    }

private:
    std::FILE *m_stream = nullptr;
    std::FILE *m_stderr = nullptr;
    char *m_buffer = nullptr;
    std::size_t m_size = 0;
    std::size_t m_taken = 0;
    int m_uncaught = std::uncaught_exceptions();
};

// libxlsxwriter writes its numbers (cell values, column widths) with the C
// library's printf, which takes the decimal separator from the locale: under
// de_DE the sheet would hold "0,5", which no spreadsheet reads as a number.
// While it lives, this thread formats numbers as the "C" locale does; the
// rest of the program keeps the user's locale.
class CNumbers {
public:
    CNumbers()
    {
        locale_t base = ::duplocale(::uselocale(locale_t(nullptr)));
        if (!base)
            return;
        m_numbers = ::newlocale(LC_NUMERIC_MASK, "C", base);
        if (!m_numbers) {
            ::freelocale(base);
            return;
        }
        m_previous = ::uselocale(m_numbers);
    }
    [[nodiscard]] bool inForce() const { return m_numbers != nullptr; }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;
    ~CNumbers()
    {
        if (!m_numbers)
            return;
        ::uselocale(m_previous);
        ::freelocale(m_numbers);
    }

private:
    locale_t m_numbers = nullptr;
    locale_t m_previous = nullptr;
};

[[noreturn]] void fail(const QString &path, const QString &cause)
{
    throw SaveError(QStringLiteral("Die Aufzeichnung konnte nicht als „%1“ gespeichert werden: %2.")
                        .arg(QFileInfo(path).fileName(), cause));
}

} // namespace

void saveXlsx(const QString &path, const SampleSource &samples)
{
    if (samples.size() > kXlsxMaxSamples)
        fail(path, QStringLiteral("eine .xlsx-Tabelle fasst höchstens %1 Zeilen; "
                                  "bitte als .csv speichern")
                       .arg(kXlsxMaxSamples));

    const XlsxLibrary &lib = XlsxLibrary::installed();
    if (!lib.loaded())
        fail(path, lib.error);
    LibraryMessages messages;
    const auto check = [&lib, &path, &messages](lxw_error result) {
        if (result == LXW_NO_ERROR)
            return;
        const int error = errno;
        const QStringList lines = messages.take();
        if (error != 0)
            fail(path, describeError(error));
        fail(path, lines.isEmpty() ? QString::fromUtf8(lib.strerror(result)) : lines.join(QStringLiteral("; ")));
    };

    const CNumbers numbers;
    if (!numbers.inForce())
        fail(path, describeError(ENOMEM));
    AtomicFile file(path);
    file.closeDescriptor();
    Workbook workbook(lib, QFile::encodeName(file.temporaryPath()),
                      QFile::encodeName(QFileInfo(file.temporaryPath()).absolutePath()));
    if (!workbook.get())
        fail(path, describeError(ENOMEM));
    lxw_worksheet *sheet = lib.workbookAddWorksheet(workbook.get(), "Aufzeichnung");
    workbook.watchSheetFile(sheet);
    lxw_format *bold = lib.workbookAddFormat(workbook.get());
    lib.formatSetBold(bold);
    lxw_format *time = lib.workbookAddFormat(workbook.get());
    lib.formatSetNumFormat(time, "hh:mm:ss.000");

    const Columns columns = samples.columns();
    const std::vector<ColumnSpec> layout = columnLayout(columns);
    const QStringList titles = columnTitles(columns);
    for (int column = 0; column < titles.size(); ++column)
        check(lib.worksheetWriteString(sheet, 0, lxw_col_t(column), titles[column].toUtf8().constData(),
                                       bold));
    lib.worksheetFreezePanes(sheet, 1, 0);
    check(lib.worksheetSetColumn(sheet, 0, lxw_col_t(titles.size() - 1), 16, nullptr));

    constexpr double kMsPerDay = 86'400'000.0;
    constexpr std::size_t kBlockRows = 4096;
    std::vector<Sample> block(kBlockRows);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % kBlockRows == 0)
            readRowsForSave(samples, i, {block.data(), std::min(kBlockRows, samples.size() - i)}, path);
        const Sample &sample = block[i % kBlockRows];
        const auto row = lxw_row_t(i + 1);
        for (std::size_t c = 0; c < layout.size(); ++c) {
            const auto column = lxw_col_t(c);
            switch (layout[c].field) {
            case Field::Number:
                check(lib.worksheetWriteNumber(sheet, row, column, double(i + 1), nullptr));
                break;
            case Field::Elapsed:
                check(lib.worksheetWriteNumber(sheet, row, column, double(sample.elapsedUs / 1000), nullptr));
                break;
            case Field::TimeOfDay:
                check(lib.worksheetWriteNumber(sheet, row, column, sample.msOfDay / kMsPerDay, time));
                break;
            default:
                // The cell stays empty where the sample has no value.
                if (const std::optional<std::int64_t> value = cellNumber(sample, layout[c]))
                    check(lib.worksheetWriteNumber(sheet, row, column, double(*value), nullptr));
                break;
            }
        }
    }
    // The library does not check the writes to its temporary sheet file; a full
    // disk would go unnoticed and leave rows out. All rows but the last are in
    // that file by now.
    errno = 0;
    if (sheet->optimize_tmpfile &&
        (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile)))
        fail(path, describeError(errno != 0 ? errno : EIO));
    check(workbook.close());
    file.commit();
}

} // namespace recording
