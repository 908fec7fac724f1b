// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/xlsx_writer.h"

#include "recording/atomic_file.h"
#include "recording/xlsx_library.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace recording {

namespace {

// Closes the workbook, which writes and frees it, unless that was done.
class Workbook {
public:
    Workbook(const XlsxLibrary &library, const QByteArray &path) : m_library(library)
    {
        lxw_workbook_options options{};
        // Each row goes to the disk as it is written, so a million rows need
        // no more memory than one.
        options.constant_memory = LXW_TRUE;
        m_workbook = m_library.workbookNewOpt(path.constData(), &options);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    ~Workbook()
    {
        if (m_workbook)
            m_library.workbookClose(m_workbook);
    }
    [[nodiscard]] lxw_workbook *get() const { return m_workbook; }
    [[nodiscard]] lxw_error close()
    {
        errno = 0;
        return m_library.workbookClose(std::exchange(m_workbook, nullptr));
    }

private:
    const XlsxLibrary &m_library;
    lxw_workbook *m_workbook = nullptr;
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

void saveXlsx(const QString &path, std::span<const Sample> samples)
{
    if (samples.size() > kXlsxMaxSamples)
        fail(path, QStringLiteral("eine .xlsx-Tabelle fasst höchstens %1 Zeilen; "
                                  "bitte als .csv speichern")
                       .arg(kXlsxMaxSamples));

    const XlsxLibrary &lib = XlsxLibrary::installed();
    if (!lib.loaded())
        fail(path, lib.error);
    const auto check = [&lib, &path](lxw_error result) {
        if (result != LXW_NO_ERROR)
            fail(path, errno != 0 ? describeError(errno) : QString::fromUtf8(lib.strerror(result)));
    };

    const CNumbers numbers;
    if (!numbers.inForce())
        fail(path, describeError(ENOMEM));
    AtomicFile file(path);
    file.closeDescriptor();
    Workbook workbook(lib, QFile::encodeName(file.temporaryPath()));
    if (!workbook.get())
        fail(path, describeError(ENOMEM));
    lxw_worksheet *sheet = lib.workbookAddWorksheet(workbook.get(), "Aufzeichnung");
    lxw_format *bold = lib.workbookAddFormat(workbook.get());
    lib.formatSetBold(bold);
    lxw_format *time = lib.workbookAddFormat(workbook.get());
    lib.formatSetNumFormat(time, "hh:mm:ss.000");

    const QStringList titles = columnTitles();
    for (int column = 0; column < titles.size(); ++column)
        check(lib.worksheetWriteString(sheet, 0, lxw_col_t(column), titles[column].toUtf8().constData(),
                                       bold));
    lib.worksheetFreezePanes(sheet, 1, 0);
    check(lib.worksheetSetColumn(sheet, 0, lxw_col_t(titles.size() - 1), 16, nullptr));

    constexpr double kMsPerDay = 86'400'000.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample &sample = samples[i];
        const auto row = lxw_row_t(i + 1);
        check(lib.worksheetWriteNumber(sheet, row, 0, double(i + 1), nullptr));
        check(lib.worksheetWriteNumber(sheet, row, 1, double(sample.elapsedMs), nullptr));
        check(lib.worksheetWriteNumber(sheet, row, 2, sample.msOfDay / kMsPerDay, time));
        check(lib.worksheetWriteNumber(sheet, row, 3, sample.status, nullptr));
        lxw_col_t column = 4;
        for (const port::StatusLine &line : port::kStatusLines)
            check(lib.worksheetWriteNumber(sheet, row, column++, port::pinHigh(sample.status, line) ? 1 : 0,
                                           nullptr));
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
