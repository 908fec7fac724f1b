// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/save_dialog.h"

#include "recording/files/save_target.h"
#include "recording/files/xlsx_writer.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QDateTime>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace forms {

namespace {

// FilterChange tells the chosen filter by comparing against these same strings, and
// selectNameFilter picks by them too, so a filter's text must stay identical in all three places.
const QString kXlsxFilter = QStringLiteral("Excel-Tabelle (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV-Datei, durch Semikolon getrennt (*.csv)");
const QString kVcdFilter = QStringLiteral("Signalverlauf für Logikanalysatoren (*.vcd)");

// The folder of the last save, for the next one.
QString &lastFolder()
{
    // Set to the home folder on the first call only; after that it holds whatever ask() stored for
    // the last accepted path, for as long as the program runs.
    static QString folder = QDir::homePath();
    return folder;
}

} // namespace

GermanQtTexts::GermanQtTexts()
{
    // m_installed records whether installTranslator succeeded, so the destructor removes only a
    // translator that was actually installed.
    if (m_translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

GermanQtTexts::~GermanQtTexts()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

bool refusedName(const QString &path)
{
    const recording::SaveTarget target(path);
    // Only these three refusals show a box and return true; any other refusal value, including
    // none, returns false without a word.
    switch (target.refusal()) {
    case recording::SaveTarget::Refusal::ForeignLink:
    case recording::SaveTarget::Refusal::DanglingLink:
    case recording::SaveTarget::Refusal::NotRegular:
        break;
    default:
        return false;
    }
    toolkit::showError(toolkit::Application::title(),
                       QStringLiteral("„%1“ wird nicht gespeichert: %2. Bitte einen anderen Namen wählen.")
                           .arg(QFileInfo(path).fileName(), target.cause()));
    return true;
}

SaveDialog::SaveDialog(std::size_t rows, QWidget *parent) : QFileDialog(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("SaveDialog"));
    setWindowTitle(QStringLiteral("Aufzeichnung speichern"));
    // Qt's own dialog on every desktop, so it looks and behaves the same everywhere.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({kXlsxFilter, kCsvFilter, kVcdFilter});
    // With one row more than kXlsxMaxSamples, the dialog opens on the .csv filter with a .csv
    // name; with that many rows or fewer, it opens on .xlsx.
    const bool csv = m_rows > recording::kXlsxMaxSamples;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    selectNameFilter(csv ? kCsvFilter : kXlsxFilter);
    setDefaultSuffix(suffix);
    setDirectory(lastFolder());
    // The proposed name carries the current local date and time in the pattern yyyyMMdd-HHmmss,
    // followed by the suffix chosen above.
    selectFile(QStringLiteral("aufzeichnung-") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'.' + suffix);
    // Keeps the default suffix in step with the filter the user picks, so a name typed without a
    // suffix takes that filter's suffix.
    connect(this, &QFileDialog::filterSelected, this, &SaveDialog::FilterChange);
}

QString SaveDialog::ask(QWidget *parent, std::size_t rows)
{
    // Declared before the dialog, so it is destroyed after it and the German texts stay installed
    // for the whole of exec().
    const GermanQtTexts german;
    SaveDialog dialog(rows, parent);
    // m_instead is set only on accept()'s .csv path, where selectedFiles() still names the .xlsx
    // file; so m_instead wins whenever it is set.
    if (dialog.exec() != QDialog::Accepted || (dialog.m_instead.isEmpty() && dialog.selectedFiles().isEmpty()))
        return {};
    const QString path = dialog.m_instead.isEmpty() ? dialog.selectedFiles().constFirst() : dialog.m_instead;
    // Updated only when a path is accepted, so a cancelled dialog leaves the next one opening
    // where the last save went.
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

void SaveDialog::FilterChange(const QString &filter)
{
    // Any filter other than the .csv and .vcd ones, the .xlsx filter included, gives "xlsx".
    setDefaultSuffix(filter == kCsvFilter   ? QStringLiteral("csv")
                     : filter == kVcdFilter ? QStringLiteral("vcd")
                                            : QStringLiteral("xlsx"));
}

void SaveDialog::accept()
{
    const QStringList files = selectedFiles();
    // Several names, or a folder, skip every check here and go straight to QFileDialog::accept.
    if (files.size() == 1 && !QFileInfo(files[0]).isDir()) {
        const QString suffix = QFileInfo(files[0]).suffix().toLower();
        // The suffix is compared in lower case, so "DATEN.XLSX" passes. Returning without
        // accepting keeps the dialog open for another name.
        if (suffix != u"xlsx" && suffix != u"csv" && suffix != u"vcd") {
            toolkit::showError(toolkit::Application::title(),
                               QStringLiteral("„%1“: bitte einen Namen mit .xlsx, .csv oder .vcd wählen.")
                                   .arg(QFileInfo(files[0]).fileName()));
            return;
        }
        if (suffix == u"xlsx" && m_rows > recording::kXlsxMaxSamples) {
            const QFileInfo chosen(files[0]);
            // completeBaseName keeps everything up to the last dot, so "a.b.xlsx" becomes
            // "a.b.csv" in the same folder.
            const QString csv = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".csv"));
            if (toolkit::ask(toolkit::Application::title(),
                             QStringLiteral("Die Aufzeichnung hat %1 Zeilen, eine .xlsx-Tabelle fasst höchstens %2. "
                                            "Als .csv-Datei „%3“ speichern?")
                                 .arg(m_rows)
                                 .arg(recording::kXlsxMaxSamples)
                                 .arg(QFileInfo(csv).fileName()),
                             false) != toolkit::Answer::Yes)
                return; // another name, or cancel
            if (refusedName(csv))
                return;
            // A .csv is appended to, so an existing one needs no question.
            m_instead = csv;
            // QDialog::accept skips QFileDialog::accept, so Qt asks nothing about replacing the
            // .xlsx name that is still selected; the dialog closes with the .csv path in
            // m_instead.
            QDialog::accept();
            return;
        }
        if (refusedName(files[0]))
            return;
        // Set again on every accept: Qt's question before replacing a file is dropped for a .csv
        // name and restored for .xlsx and .vcd names, even after an earlier .csv attempt.
        setOption(QFileDialog::DontConfirmOverwrite, suffix == u"csv");
    }
    QFileDialog::accept();
}

} // namespace forms
