// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/journal_offer.h"

#include "forms/save_dialog.h"
#include "recording/files/atomic_file.h"
#include "recording/journal/journal_reader.h"
#include "recording/files/save_by_suffix.h"
#include "recording/write_log.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QDateTime>
#include <QFileInfo>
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

// Saves the journal's rows to a file the user chooses, as "Speichern…"
// does; true once they are in the file (the journal is removed then).
bool saveAs(QWidget *parent, const recording::JournalReader &journal)
{
    const QString path = SaveDialog::ask(parent, journal.size());
    if (path.isEmpty())
        return false;
    // The writers read the rows from the journal as they go.
    try {
        // The journal keeps no writes of the data register.
        recording::saveBySuffix(path, journal, recording::WriteLog{});
    } catch (const recording::SaveError &error) {
        toolkit::showError(toolkit::Application::title(),
                           error.message() + QStringLiteral("\rDie Aufzeichnung bleibt im Journal."));
        return false;
    }
    discard(journal.path());
    return true;
}

// A journal this version cannot read: named, and kept unless discarded.
void offerUnreadable(const QString &path, const QString &why)
{
    const QString text = why + QStringLiteral("\rSie bleibt in „%1“.").arg(path);
    if (toolkit::choose(kCaption, text, {kKeep, kDiscard}) == 1)
        discard(path);
}

// Opens the journal again after a failed take-over; false where it cannot
// be read any more.
bool reopened(std::optional<recording::JournalReader> &journal, const QString &path)
{
    try {
        journal.emplace(path);
        return true;
    } catch (const recording::JournalError &) {
        return false;
    }
}

} // namespace

QString journalOfferText(const QDateTime &started, std::size_t rows)
{
    return QStringLiteral("Eine Aufzeichnung %1 mit %2 wurde nicht gespeichert.")
        .arg(startText(started), rows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(rows));
}

void offerLeftJournals(QWidget *parent, const RecoverJournal &recover, const QString &folder)
{
    bool recovered = false;
    for (const QString &path : recording::leftJournals(folder)) {
        std::optional<recording::JournalReader> journal;
        try {
            journal.emplace(path);
        } catch (const recording::JournalError &error) {
            // A journal cut before its header reached the disk holds nothing.
            if (QFileInfo(path).size() == 0)
                discard(path);
            else
                offerUnreadable(path, error.message());
            continue;
        }
        if (journal->foreign()) {
            offerUnreadable(path, QStringLiteral("Eine Aufzeichnung %1 aus einer anderen Version des Programms "
                                                 "wurde nicht gespeichert; diese Version kann sie nicht lesen.")
                                      .arg(startText(journal->started())));
            continue;
        }
        // One recording fits the window: after the first is taken over, the
        // others can be saved or discarded.
        QStringList buttons{kSaveAs, kDiscard};
        if (!recovered)
            buttons.prepend(kRecover);
        const QString text = journalOfferText(journal->started(), journal->size());
        for (;;) {
            const int index = toolkit::choose(kCaption, text, buttons);
            if (index < 0)
                break; // closed without an answer: it stays for the next start
            const QString &choice = buttons[index];
            if (choice == kRecover) {
                journal.reset(); // the recorder opens it itself
                recovered = recover(path);
                if (!recovered && reopened(journal, path))
                    continue; // it has said why: the choice again
            } else if (choice == kSaveAs) {
                if (!saveAs(parent, *journal))
                    continue; // cancelled or failed: the choice again
            } else {
                journal.reset();
                discard(path);
            }
            break;
        }
    }
}

} // namespace forms
