// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/journal_offer.h"

#include "forms/journal_offer_dialog.h"
#include "forms/reading_progress.h"
#include "forms/save_dialog.h"
#include "recording/files/atomic_file.h"
#include "recording/files/save_by_suffix.h"
#include "recording/journal/journal_reader.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QDateTime>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace forms {

namespace {

const QString kCaption = QStringLiteral("Velkan Einlesen");
// The choice texts are also the keys `settle` compares against, because the dialog gives back the
// chosen text. Renaming one changes both what the box shows and what is carried out.
const QString kRecover = QStringLiteral("Wiederherstellen");
const QString kSaveAs = QStringLiteral("Speichern unter…");
const QString kOpen = QStringLiteral("Öffnen");
const QString kDiscard = QStringLiteral("Verwerfen");
const QString kKeep = QStringLiteral("Behalten");

// When a recording began, with its preposition: "vom 17.12.2026 …", "von unbekannter Zeit".
QString startText(const QDateTime &started)
{
    // An invalid start time gives the unknown-time wording. A valid one is converted to local time
    // before it is formatted.
    return started.isValid()
               ? QStringLiteral("vom ") + started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
               : QStringLiteral("von unbekannter Zeit");
}

QString rowsText(std::size_t rows)
{
    // Only exactly one row takes the singular; zero gives "0 Zeilen".
    return rows == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(rows);
}

bool isRecording(const recording::JournalSummary &journal)
{
    // Only a readable journal of kind Recording can take the single restorable slot in `ask`;
    // captures and unreadable journals never do.
    return journal.readable && journal.kind == recording::JournalKind::Recording;
}

// Why a journal cannot be read, for its row and its box.
QString unreadableText(const recording::JournalSummary &journal)
{
    // A nonzero version picks the other-version text; a zero version picks the
    // not-a-recording-journal text.
    return journal.version != 0 ? QStringLiteral("aus einer anderen Version des Programms, nicht lesbar")
                                : QStringLiteral("kein Journal einer Aufzeichnung");
}

void discard(const QString &path)
{
    // A failure is shown in a box and not passed on, so the caller goes on with the next journal.
    // The file may then still exist, which `settle` checks.
    try {
        recording::discardJournal(path);
    } catch (const recording::JournalError &error) {
        toolkit::showError(kCaption, error.message());
    }
}

// Opens the journal, showing how far the reading of its rows is; nothing
// where it cannot be read (and it has said why).
std::optional<recording::JournalReader> openShowingProgress(QWidget *parent, const recording::JournalSummary &summary)
{
    // The dialog lives until this function returns, so it closes whether reading succeeds or
    // fails.
    ReadingProgress progress(parent, summary.rows);
    try {
        std::optional<recording::JournalReader> journal;
        // The reader is built in place inside the try, so a JournalError raised while building it
        // is shown here and turns into nullopt.
        journal.emplace(summary.path, progress.callback());
        return journal;
    } catch (const recording::JournalError &error) {
        toolkit::showError(kCaption, error.message());
        return std::nullopt;
    }
}

// Saves the journal's rows and writes to a file the user chooses, as
// "Speichern…" does; true once they are in the file (the journal is removed then).
bool saveAs(QWidget *parent, const recording::JournalSummary &summary)
{
    const std::optional<recording::JournalReader> journal = openShowingProgress(parent, summary);
    if (!journal)
        return false;
    // The warning only informs; saving goes on with the readable rows. For example, 2 bad lines
    // and 98 good ones gives "… die übrigen 98 Zeilen werden gespeichert."
    if (const std::size_t bad = journal->badLines(); bad > 0) {
        const QString damaged = bad == 1 ? QStringLiteral("Eine Zeile im Journal ist beschädigt und wird übersprungen")
                                         : QStringLiteral("%1 Zeilen im Journal sind beschädigt und werden übersprungen")
                                               .arg(bad);
        toolkit::showWarning(kCaption,
                             damaged + QStringLiteral("; die übrigen %1 werden gespeichert.").arg(rowsText(journal->size())));
    }
    const QString target = SaveDialog::ask(parent, journal->size());
    // An empty target means the save dialog was cancelled. Returning false leaves the journal to
    // be offered again.
    if (target.isEmpty())
        return false;
    // The writers read the rows from the journal as they go.
    try {
        // The gaps are passed only when there are some; otherwise null is passed.
        recording::saveBySuffix(target, *journal, journal->writes(), nullptr,
                                 journal->gaps().empty() ? nullptr : &journal->gaps());
    } catch (const recording::SaveError &error) {
        // The journal is left untouched, and false makes `settle` offer it again while its file
        // exists.
        toolkit::showError(toolkit::Application::title(),
                           error.message() + QStringLiteral("\rDie Aufzeichnung bleibt im Journal."));
        return false;
    }
    // The journal is removed only after the file is written. If removal fails, it is reported but
    // true is still returned, so the journal is not offered again in this run.
    discard(summary.path);
    return true;
}

// The row of one journal in the box; `restorable`: this one may be restored.
JournalOfferDialog::Row rowOf(const recording::JournalSummary &journal, bool restorable, bool canOpen)
{
    JournalOfferDialog::Row row;
    row.started = journal.started.isValid()
                      ? journal.started.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                      : QStringLiteral("unbekannt");
    row.path = journal.path;
    // An unreadable row gets only Keep and Discard, with Keep first so it is preselected. Its
    // rows, unsaved and writes cells stay empty.
    if (!journal.readable) {
        row.kind = QStringLiteral("unlesbar");
        row.note = unreadableText(journal);
        row.choices = {kKeep, kDiscard};
        return row;
    }
    row.rows = QString::number(journal.rows);
    row.unsaved = QString::number(journal.unsaved);
    // When writes are missing, an older journal version is named as the reason; a current version
    // without writes gets the plain text.
    row.writes = journal.writes ? QStringLiteral("mit Ausgaben")
                 : journal.version < recording::kJournalVersion ? QStringLiteral("ohne Ausgaben (frühere Version)")
                                                                 : QStringLiteral("ohne Ausgaben");
    QStringList notes;
    if (journal.damaged)
        notes << QStringLiteral("beschädigt, die heilen Zeilen bleiben");
    if (journal.kind == recording::JournalKind::Capture) {
        row.kind = QStringLiteral("Schnellerfassung");
        // The first choice is preselected, so Open leads when the caller can open captures and
        // Keep leads otherwise.
        row.choices = canOpen ? QStringList{kOpen, kDiscard, kKeep} : QStringList{kKeep, kDiscard};
        if (!canOpen)
            notes << QStringLiteral("Öffnen geht hier nicht");
    } else {
        row.kind = QStringLiteral("Aufzeichnung");
        // Only the restorable recording leads with Recover; every other recording leads with Keep
        // but can still be saved.
        row.choices = restorable ? QStringList{kRecover, kSaveAs, kDiscard, kKeep} : QStringList{kKeep, kSaveAs, kDiscard};
        if (!restorable)
            notes << QStringLiteral("nur eine lässt sich wiederherstellen");
    }
    row.note = notes.join(QStringLiteral("; "));
    return row;
}

// The question above the list: one journal's own text, or how many there are.
QString questionFor(const std::vector<recording::JournalSummary> &left, bool restorable)
{
    // `left` must not be empty, since the single-journal case reads `front()`; `offerLeftJournals`
    // only asks while journals remain.
    if (left.size() > 1)
        return QStringLiteral("%1 Aufzeichnungen sind im Journal geblieben. Was soll mit ihnen geschehen?")
            .arg(left.size());
    const recording::JournalSummary &journal = left.front();
    if (!journal.readable)
        return QStringLiteral("Eine Aufzeichnung %1 wurde nicht gespeichert: %2.\rSie bleibt in „%3“.")
            .arg(startText(journal.started), unreadableText(journal), journal.path);
    if (journal.kind == recording::JournalKind::Capture)
        return QStringLiteral("Eine Schnellerfassung %1 ist im Journal geblieben: %2.\rWas soll mit ihr geschehen?")
            .arg(startText(journal.started), rowsText(journal.rows));
    return journalOfferText(journal, restorable);
}

// Shows the box; the choice of each journal, or nothing where the box was
// closed without an answer (all kept).
std::optional<QStringList> ask(QWidget *parent, const std::vector<recording::JournalSummary> &left, bool recovered,
                               bool canOpen)
{
    std::vector<JournalOfferDialog::Row> rows;
    // At most one row per round is restorable, and none once a recovery has succeeded. For
    // example, with [capture, recording A, recording B] and nothing recovered yet, A takes the
    // slot and B does not.
    bool restorable = !recovered;
    bool firstRestorable = false;
    for (const recording::JournalSummary &journal : left) {
        const bool here = restorable && isRecording(journal);
        rows.push_back(rowOf(journal, here, canOpen));
        if (here) {
            restorable = false;
            firstRestorable = true;
        }
    }
    // For a single journal, the restorable flag only changes the text of a readable recording.
    // That text gets the cannot-restore-now line only when a recovery already succeeded.
    JournalOfferDialog dialog(questionFor(left, firstRestorable || !isRecording(left.front())), rows, parent);
    // Both "Alle behalten" and closing the window reject the dialog, so everything is kept.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList choices;
    // The choices come back in the order of `left`, which `settle` relies on when it indexes both
    // by `i`.
    for (std::size_t i = 0; i < left.size(); ++i)
        choices << dialog.choice(i);
    return choices;
}

// "Verwerfen" deletes for good: asked once more for all together, keeping
// them the default.
bool discardConfirmed(const std::vector<const recording::JournalSummary *> &discarded)
{
    // Unsaved rows are summed across all discarded journals. For example, two journals with 3 and
    // 5 unsaved rows give "2 Aufzeichnungen … 8 Zeilen".
    std::size_t unsaved = 0;
    for (const recording::JournalSummary *journal : discarded)
        unsaved += journal->unsaved;
    // A single unreadable journal is named by its path, since its rows are unknown.
    if (discarded.size() == 1 && !discarded.front()->readable)
        return toolkit::choose(kCaption,
                               QStringLiteral("„%1“ wird endgültig gelöscht; was darin steht, lässt sich nicht lesen.")
                                   .arg(discarded.front()->path),
                               {kKeep, kDiscard}) == 1;
    const QString text =
        discarded.size() == 1
            ? QStringLiteral("Die Aufzeichnung %1 wird endgültig gelöscht; %2 davon sind nirgends sonst gespeichert.")
                  .arg(startText(discarded.front()->started), rowsText(unsaved))
            : QStringLiteral("%1 Aufzeichnungen werden endgültig gelöscht; %2 davon sind nirgends sonst gespeichert.")
                  .arg(discarded.size())
                  .arg(rowsText(unsaved));
    // Only index 1, the Discard button, confirms; any other answer keeps the journals.
    return toolkit::choose(kCaption, text, {kKeep, kDiscard}) == 1;
}

// The callbacks are held by reference, so a Callbacks value must not outlive the arguments of
// `offerLeftJournals`, where it is built.
struct Callbacks {
    QWidget *parent;
    const RecoverJournal &recover;
    const OpenCapture &openCapture;
};

// Does what was chosen; the journals to offer again (a choice that failed
// or was cancelled, discards not confirmed).
std::vector<recording::JournalSummary> settle(const Callbacks &with, const std::vector<recording::JournalSummary> &left,
                                              const QStringList &choices, bool &recovered)
{
    // Discards are collected before anything is carried out, so the confirmation covers all of
    // them at once and comes before any restore or save.
    std::vector<const recording::JournalSummary *> discarded;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (choices[qsizetype(i)] == kDiscard)
            discarded.push_back(&left[i]);
    const bool discarding = !discarded.empty() && discardConfirmed(discarded);
    std::vector<recording::JournalSummary> again;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const recording::JournalSummary &journal = left[i];
        const QString &choice = choices[qsizetype(i)];
        bool done = true;
        if (choice == kRecover) {
            ReadingProgress progress(with.parent, journal.rows);
            // Only one row per round can hold Recover, and only while `recovered` is false, so
            // this assignment never clears an earlier success. A success stops the next rounds
            // from offering Recover.
            done = recovered = with.recover(journal.path, progress.callback());
        } else if (choice == kSaveAs) {
            done = saveAs(with.parent, journal);
        } else if (choice == kOpen) {
            // An empty callback counts as failure. Open is only offered when the callback is set.
            done = with.openCapture && with.openCapture(journal.path);
        } else if (choice == kDiscard) {
            if (discarding)
                discard(journal.path);
            // An unconfirmed discard is not done, so that journal is offered again. Keep leaves
            // `done` true, so it is held over until the next start.
            done = discarding;
        }
        // A journal whose file has vanished is dropped even when its choice failed.
        if (!done && QFileInfo::exists(journal.path))
            again.push_back(journal);
    }
    return again;
}

} // namespace

QString journalOfferText(const recording::JournalSummary &journal, bool restorable)
{
    // The first `arg` call fills the start and the row count; the second fills the unsaved count.
    // For example, 120 rows with 15 unsaved gives "…: 120 Zeilen, davon 15 nicht gespeichert."
    QString text = QStringLiteral("Eine Aufzeichnung %1 ist im Journal geblieben: %2, davon %3 nicht gespeichert.")
                       .arg(startText(journal.started), rowsText(journal.rows))
                       .arg(journal.unsaved);
    // An older version is reported before the writes flag is checked, since such journals have no
    // writes.
    if (journal.version < recording::kJournalVersion)
        text += QStringLiteral("\rSie stammt aus einer früheren Version und enthält keine Ausgaben an das Datenregister.");
    else if (journal.writes)
        text += QStringLiteral("\rSie enthält die Ausgaben an das Datenregister.");
    else
        text += QStringLiteral("\rAusgaben an das Datenregister enthält sie keine.");
    if (!restorable)
        text += QStringLiteral("\rWiederherstellen geht jetzt nicht: „Einlesen“ hält schon eine wiederhergestellte "
                               "Aufzeichnung. Speichern lässt sie sich.");
    // "\r" separates the lines; the dialog turns each one into a newline.
    return text + QStringLiteral("\rWas soll mit der Aufzeichnung geschehen?");
}

void offerLeftJournals(QWidget *parent, const RecoverJournal &recover, const QString &folder,
                       const OpenCapture &openCapture)
{
    // From the headers and sizes alone: a day's journal is read only when
    // it is saved or restored.
    std::vector<recording::JournalSummary> left;
    // An unreadable journal of zero bytes is removed without asking, because it holds nothing.
    for (recording::JournalSummary &journal : recording::leftJournalSummaries(folder)) {
        // A journal cut before its header reached the disk holds nothing.
        if (!journal.readable && QFileInfo(journal.path).size() == 0)
            discard(journal.path);
        else
            left.push_back(std::move(journal));
    }
    // `recovered` starts false on each call; `settle` sets it when a journal is taken over.
    bool recovered = false;
    const Callbacks with{parent, recover, openCapture};
    // Each round offers only the journals whose choice failed or was not confirmed. Rejecting the
    // box ends the loop at once.
    while (!left.empty()) {
        const std::optional<QStringList> choices = ask(parent, left, recovered, bool(openCapture));
        if (!choices)
            return; // all left for the next start
        left = settle(with, left, *choices, recovered);
    }
}

} // namespace forms
