// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/xlsx_library.h"

#include <bit>
#include <dlfcn.h>

namespace recording {

namespace {

// std::bit_cast turns dlsym's object pointer into the function pointer type without a
// reinterpret_cast. The result is null where the name is missing.
template <typename Function>
[[nodiscard]] bool resolve(void *library, const char *name, Function *&function)
{
    function = std::bit_cast<Function *>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace

XlsxLibrary XlsxLibrary::load(const char *fileName)
{
    XlsxLibrary library;
    // A usable library stays open for the program's lifetime, as a linked one would.
    void *handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    // Without a handle there is nothing to close; the message carries dlerror's text.
    if (!handle) {
        library.error = QStringLiteral("die Bibliothek für .xlsx-Dateien (%1) fehlt: %2")
                            .arg(QString::fromUtf8(fileName), QString::fromUtf8(::dlerror()));
        return library;
    }
    // The && chain stops at the first missing name, so dlerror describes that one.
    const bool complete = resolve(handle, "workbook_new_opt", library.workbookNewOpt) &&
                          resolve(handle, "workbook_add_worksheet", library.workbookAddWorksheet) &&
                          resolve(handle, "workbook_add_format", library.workbookAddFormat) &&
                          resolve(handle, "workbook_close", library.workbookClose) &&
                          resolve(handle, "format_set_bold", library.formatSetBold) &&
                          resolve(handle, "format_set_num_format", library.formatSetNumFormat) &&
                          resolve(handle, "worksheet_write_string", library.worksheetWriteString) &&
                          resolve(handle, "worksheet_write_number", library.worksheetWriteNumber) &&
                          resolve(handle, "worksheet_freeze_panes", library.worksheetFreezePanes) &&
                          resolve(handle, "worksheet_set_column", library.worksheetSetColumn) &&
                          resolve(handle, "lxw_strerror", library.strerror);
    if (complete)
        return library;
    // A fresh object leaves every pointer null, so loaded() is false even though the first names
    // resolved. The handle is closed below, so those pointers would not stay valid anyway.
    XlsxLibrary unusable;
    unusable.error = QStringLiteral("die Bibliothek für .xlsx-Dateien (%1) passt nicht: %2")
                         .arg(QString::fromUtf8(fileName), QString::fromUtf8(::dlerror()));
    ::dlclose(handle);
    return unusable;
}

const XlsxLibrary &XlsxLibrary::installed()
{
    // The static is initialized once, even across threads. A failed load is kept too, so a later
    // save gets the same error without a second attempt.
    static const XlsxLibrary library = load(VELKAN_XLSXWRITER_SONAME);
    return library;
}

} // namespace recording
