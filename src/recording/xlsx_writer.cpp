// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/xlsx_writer.h"

#include "recording/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

namespace recording {

namespace {

// Closes the workbook, which writes and frees it, unless that was done.
class Workbook {
public:
    explicit Workbook(const QByteArray &path)
    {
        lxw_workbook_options options{};
        // Each row goes to the disk as it is written, so a million rows need
        // no more memory than one.
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(path.constData(), &options);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    ~Workbook()
    {
        if (m_workbook)
            workbook_close(m_workbook);
    }
    [[nodiscard]] lxw_workbook *get() const { return m_workbook; }
    [[nodiscard]] lxw_error close()
    {
        errno = 0;
        return workbook_close(std::exchange(m_workbook, nullptr));
    }

private:
    lxw_workbook *m_workbook = nullptr;
};

[[noreturn]] void fail(const QString &path, const QString &cause)
{
    throw SaveError(QStringLiteral("Die Aufzeichnung konnte nicht als „%1“ gespeichert werden: %2.")
                        .arg(QFileInfo(path).fileName(), cause));
}

void check(lxw_error result, const QString &path)
{
    if (result == LXW_NO_ERROR)
        return;
    fail(path, errno != 0 ? describeError(errno) : QString::fromUtf8(lxw_strerror(result)));
}

} // namespace

void saveXlsx(const QString &path, std::span<const Sample> samples)
{
    if (samples.size() > kXlsxMaxSamples)
        fail(path, QStringLiteral("eine .xlsx-Tabelle fasst höchstens %1 Zeilen; "
                                  "bitte als .csv speichern")
                       .arg(kXlsxMaxSamples));

    AtomicFile file(path);
    file.closeDescriptor();
    Workbook workbook(QFile::encodeName(file.temporaryPath()));
    if (!workbook.get())
        fail(path, describeError(ENOMEM));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), "Aufzeichnung");
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    lxw_format *time = workbook_add_format(workbook.get());
    format_set_num_format(time, "hh:mm:ss.000");

    const QStringList titles = columnTitles();
    for (int column = 0; column < titles.size(); ++column)
        check(worksheet_write_string(sheet, 0, lxw_col_t(column), titles[column].toUtf8().constData(),
                                     bold),
              path);
    worksheet_freeze_panes(sheet, 1, 0);
    check(worksheet_set_column(sheet, 0, lxw_col_t(titles.size() - 1), 16, nullptr), path);

    constexpr double kMsPerDay = 86'400'000.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample &sample = samples[i];
        const auto row = lxw_row_t(i + 1);
        check(worksheet_write_number(sheet, row, 0, double(i + 1), nullptr), path);
        check(worksheet_write_number(sheet, row, 1, double(sample.elapsedMs), nullptr), path);
        check(worksheet_write_number(sheet, row, 2, sample.msOfDay / kMsPerDay, time), path);
        check(worksheet_write_number(sheet, row, 3, sample.status, nullptr), path);
        lxw_col_t column = 4;
        for (const port::StatusLine &line : port::kStatusLines)
            check(worksheet_write_number(sheet, row, column++, port::pinHigh(sample.status, line) ? 1 : 0,
                                         nullptr),
                  path);
    }
    // The library does not check the writes to its temporary sheet file; a full
    // disk would go unnoticed and leave rows out. All rows but the last are in
    // that file by now.
    errno = 0;
    if (sheet->optimize_tmpfile &&
        (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile)))
        fail(path, describeError(errno != 0 ? errno : EIO));
    check(workbook.close(), path);
    file.commit();
}

} // namespace recording
