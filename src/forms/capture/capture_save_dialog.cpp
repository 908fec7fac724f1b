// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/capture/capture_save_dialog.h"

#include "forms/save_dialog.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QDateTime>
#include <QDir>

namespace forms {

namespace {

const QString kVcdFilter = QStringLiteral("Signalverlauf für Logikanalysatoren (*.vcd)");
const QString kSrFilter = QStringLiteral("Sitzung für sigrok und PulseView (*.sr)");
const QString kCsvFilter = QStringLiteral("Änderungen als CSV-Datei (*.csv)");

// The folder each new save dialog opens in, shared by every CaptureSaveDialog in this run of the
// tool; it starts at the home folder and ask() replaces it with the folder of each accepted path.
QString &lastFolder()
{
    static QString folder = QDir::homePath();
    return folder;
}

} // namespace

CaptureSaveDialog::CaptureSaveDialog(QWidget *parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("CaptureSaveDialog"));
    setWindowTitle(QStringLiteral("Schnellerfassung speichern"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({kVcdFilter, kSrFilter, kCsvFilter});
    selectNameFilter(kVcdFilter);
    setDefaultSuffix(QStringLiteral("vcd"));
    setDirectory(lastFolder());
    // The proposed name comes from the current time (erfassung-yyyyMMdd-HHmmss.vcd), so two saves
    // only propose the same name when they start within the same second.
    selectFile(QStringLiteral("erfassung-") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".vcd"));
    // Changing the filter changes only the suffix that gets appended; a name the user already
    // typed with its own suffix keeps it.
    connect(this, &QFileDialog::filterSelected, this, &CaptureSaveDialog::FilterChange);
}

QString CaptureSaveDialog::ask(QWidget *parent)
{
    const GermanQtTexts german;
    CaptureSaveDialog dialog(parent);
    // An empty path means the user cancelled, and the caller treats it that way; the remembered
    // folder stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    // Only an accepted path moves the remembered folder, so the next save opens where this one
    // went.
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

std::optional<capture::FileKind> CaptureSaveDialog::kindOf(const QString &path)
{
    // The suffix is lowercased, so "Messung.CSV" counts as Csv; QFileInfo takes the text after the
    // last dot, and a name without one gives an empty suffix and no kind.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"vcd")
        return capture::FileKind::Vcd;
    if (suffix == u"sr")
        return capture::FileKind::Sr;
    if (suffix == u"csv")
        return capture::FileKind::Csv;
    return std::nullopt;
}

void CaptureSaveDialog::FilterChange(const QString &filter)
{
    // The filter is matched by its exact text; any other text falls back to "vcd", the same as the
    // filter chosen at start.
    setDefaultSuffix(filter == kSrFilter    ? QStringLiteral("sr")
                     : filter == kCsvFilter ? QStringLiteral("csv")
                                            : QStringLiteral("vcd"));
}

void CaptureSaveDialog::accept()
{
    const QStringList files = selectedFiles();
    // Checks run only for a single entry that is not a folder; a folder, or several entries, go
    // straight to the base accept.
    if (files.size() == 1 && !QFileInfo(files[0]).isDir()) {
        if (!kindOf(files[0])) {
            toolkit::showError(toolkit::Application::title(),
                               QStringLiteral("„%1“: bitte einen Namen mit .vcd, .sr oder .csv wählen.")
                                   .arg(QFileInfo(files[0]).fileName()));
            // Returning without the base accept keeps the dialog open, so the user can correct the
            // name.
            return;
        }
        // When refusedName is true the dialog also stays open and exec() does not return.
        if (refusedName(files[0]))
            return;
    }
    QFileDialog::accept();
}

} // namespace forms
