// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// libxlsxwriter, loaded on the first .xlsx save rather than at start: with
// libcrypto and libminizip it is 1.7 MiB of memory and a few milliseconds of
// start-up that only a saved workbook needs.
#pragma once

#include <QString>
#include <xlsxwriter.h>

namespace recording {

struct XlsxLibrary {
    // The library's functions that the .xlsx writer calls; all set once loaded.
    decltype(&::workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&::workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&::workbook_add_format) workbookAddFormat = nullptr;
    decltype(&::workbook_close) workbookClose = nullptr;
    decltype(&::format_set_bold) formatSetBold = nullptr;
    decltype(&::format_set_num_format) formatSetNumFormat = nullptr;
    decltype(&::worksheet_write_string) worksheetWriteString = nullptr;
    decltype(&::worksheet_write_number) worksheetWriteNumber = nullptr;
    decltype(&::worksheet_freeze_panes) worksheetFreezePanes = nullptr;
    decltype(&::worksheet_set_column) worksheetSetColumn = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;

    // Why the library could not be loaded, in German, for the save's message.
    QString error;

    [[nodiscard]] bool loaded() const { return workbookNewOpt != nullptr; }

    // Loads the library by its file name (its soname), or says why not.
    [[nodiscard]] static XlsxLibrary load(const char *fileName);
    // The installed library (by the soname the build found, e.g.
    // "libxlsxwriter.so.4"), loaded on the first call and kept.
    [[nodiscard]] static const XlsxLibrary &installed();
};

} // namespace recording
