// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/journal_offer.h"

#include "forms/save_dialog.h"
#include "recording/files/atomic_file.h"
#include "recording/journal/journal_reader.h"
#include "recording/files/save_by_suffix.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProgressDialog>
#include <optional>

namespace forms {

namespace {

const QString kCaption = QStringLiteral("Velkan Einlesen");
const QString kRecover = QStringLiteral("Wiederherstellen");
const QString kSaveAs = QStringLiteral("Speichern unter…");
const QString kDiscard = QStringLiteral("Verwerfen");
const QString kKeep = QStringLiteral("Behalten");

// When a recording began, with its preposition: "vom 17.12.2026 …", "von unbekannter Zeit".
QString startText(const QDateTime &started)
{
    return started.isValid()
               ? QStringLiteral("vom ") + started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
               : QStringLiteral("von unbekannter Zeit");
}

void discard(const QString &path)
{
    try {
        recording::discardJournal(path);
    } catch (const recording::JournalError &error) {
        toolkit::showError(kCaption, error.message());
    }
}

QString rowsText(std::size_t rows)
{
    return rows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(rows);
}

// Opens the journal, showing how far the reading of its rows is; nothing
// where it cannot be read (and it has said why).
std::optional<recording::JournalReader> openShowingProgress(QWidget *parent, const QString &path)
{
    QProgressDialog progress(QStringLiteral("Das Journal wird gelesen …"), QString(), 0, 1000, parent);
    progress.setObjectName(QStringLiteral("Fortschritt_Journal"));
    progress.setWindowTitle(kCaption);
    progress.setMinimumDuration(300);
    progress.setWindowModality(Qt::WindowModal);
    try {
        std::optional<recording::JournalReader> journal;
        journal.emplace(path, [&progress](std::size_t done, std::size_t total) {
            progress.setValue(total ? int(done * 1000 / total) : 1000);
        });
        return journal;
    } catch (const recording::JournalError &error) {
        toolkit::showError(kCaption, error.message());
        return std::nullopt;
    }
}

// Saves the journal's rows and writes to a file the user chooses, as
// "Speichern…" does; true once they are in the file (the journal is removed then).
bool saveAs(QWidget *parent, const QString &path)
{
    const std::optional<recording::JournalReader> journal = openShowingProgress(parent, path);
    if (!journal)
        return false;
    if (const std::size_t bad = journal->badLines(); bad > 0) {
        const QString damaged = bad == 1 ? QStringLiteral("Eine Zeile im Journal ist beschädigt und wird übersprungen")
                                         : QStringLiteral("%1 Zeilen im Journal sind beschädigt und werden übersprungen")
                                               .arg(bad);
        toolkit::showWarning(kCaption,
                             damaged + QStringLiteral("; die übrigen %1 werden gespeichert.").arg(rowsText(journal->size())));
    }
    const QString target = SaveDialog::ask(parent, journal->size());
    if (target.isEmpty())
        return false;
    // The writers read the rows from the journal as they go.
    try {
        recording::saveBySuffix(target, *journal, journal->writes(), nullptr,
                                 journal->gaps().empty() ? nullptr : &journal->gaps());
    } catch (const recording::SaveError &error) {
        toolkit::showError(toolkit::Application::title(),
                           error.message() + QStringLiteral("\rDie Aufzeichnung bleibt im Journal."));
        return false;
    }
    discard(path);
    return true;
}

// A journal this version cannot read: named, and kept unless discarded.
void offerUnreadable(const QString &path, const QString &why)
{
    const QString text = why + QStringLiteral("\rSie bleibt in „%1“.").arg(path);
    if (toolkit::choose(kCaption, text, {kKeep, kDiscard}) == 1)
        discard(path);
}

// "Verwerfen" deletes for good: asked once more, keeping it the default.
bool discardConfirmed(const recording::JournalSummary &journal)
{
    const QString text = QStringLiteral("Die Aufzeichnung %1 wird endgültig gelöscht; %2 davon sind nirgends "
                                        "sonst gespeichert.")
                             .arg(startText(journal.started), rowsText(journal.unsaved));
    return toolkit::choose(kCaption, text, {kKeep, kDiscard}) == 1;
}

// Asks what is to become of one journal until it is settled or left.
void offerOne(QWidget *parent, const recording::JournalSummary &journal, const RecoverJournal &recover,
              bool &recovered)
{
    // One recording fits the window: after the first is taken over, the
    // others can be saved or discarded, and the box says why.
    const QStringList buttons = recovered ? QStringList{kSaveAs, kKeep, kDiscard} : QStringList{kRecover, kSaveAs, kDiscard};
    const QString text = journalOfferText(journal, !recovered);
    for (;;) {
        const int index = toolkit::choose(kCaption, text, buttons);
        if (index < 0 || buttons[index] == kKeep)
            return; // left for the next start
        const QString &choice = buttons[index];
        if (choice == kRecover) {
            recovered = recover(journal.path);
            if (recovered || !QFileInfo::exists(journal.path))
                return;
        } else if (choice == kSaveAs) {
            if (saveAs(parent, journal.path))
                return;
        } else if (discardConfirmed(journal)) {
            discard(journal.path);
            return;
        }
        // Cancelled or failed (and said why): the choice again.
    }
}

} // namespace

QString journalOfferText(const recording::JournalSummary &journal, bool restorable)
{
    QString text = QStringLiteral("Eine Aufzeichnung %1 ist im Journal geblieben: %2, davon %3 nicht gespeichert.")
                       .arg(startText(journal.started), rowsText(journal.rows))
                       .arg(journal.unsaved);
    if (journal.version < recording::kJournalVersion)
        text += QStringLiteral("\rSie stammt aus einer früheren Version und enthält keine Ausgaben an das Datenregister.");
    else if (journal.writes)
        text += QStringLiteral("\rSie enthält die Ausgaben an das Datenregister.");
    else
        text += QStringLiteral("\rAusgaben an das Datenregister enthält sie keine.");
    if (!restorable)
        text += QStringLiteral("\rWiederherstellen geht jetzt nicht: „Einlesen“ hält schon eine wiederhergestellte "
                               "Aufzeichnung. Speichern lässt sie sich.");
    return text + QStringLiteral("\rWas soll mit der Aufzeichnung geschehen?");
}

void offerLeftJournals(QWidget *parent, const RecoverJournal &recover, const QString &folder)
{
    bool recovered = false;
    // From the headers and sizes alone: a day's journal is read only when
    // it is saved or restored.
    for (const recording::JournalSummary &journal : recording::leftJournalSummaries(folder)) {
        if (!journal.readable) {
            const QFileInfo file(journal.path);
            // A journal cut before its header reached the disk holds nothing.
            if (file.size() == 0)
                discard(journal.path);
            else if (journal.version != 0)
                offerUnreadable(journal.path,
                                QStringLiteral("Eine Aufzeichnung %1 aus einer anderen Version des Programms "
                                               "wurde nicht gespeichert; diese Version kann sie nicht lesen.")
                                    .arg(startText(journal.started)));
            else
                offerUnreadable(journal.path,
                                QStringLiteral("„%1“ ist kein Journal einer Aufzeichnung.").arg(journal.path));
            continue;
        }
        offerOne(parent, journal, recover, recovered);
    }
}

} // namespace forms
