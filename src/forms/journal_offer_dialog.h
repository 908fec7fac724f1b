// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The one box that lists every journal left at start: a row for each with its
// start, kind, rows, unsaved rows, whether the output writes are in it and a
// note (damaged, unreadable, why it cannot be restored now), and a choice
// each. It only shows and asks; what the choices do is the offer's.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QComboBox;
class QLabel;
class QTableWidget;

namespace forms {

class JournalOfferDialog : public QDialog {
    Q_OBJECT

public:
    struct Row {
        QString started;  // local date and time, or "unbekannt"
        QString kind;     // "Aufzeichnung", "Schnellerfassung", …
        QString rows;     // empty where not known
        QString unsaved;
        QString writes;   // "mit Ausgaben", "ohne Ausgaben", or empty
        QString note;     // damage, or why a choice is missing
        QString path;     // the journal's file, in the row's tooltip
        QStringList choices;
        int chosen = 0;   // the choice offered first: the safe one
    };

    // `question` stands above the list.
    JournalOfferDialog(const QString &question, const std::vector<Row> &rows, QWidget *parent = nullptr);

    // The text of the choice made for `row`.
    [[nodiscard]] QString choice(std::size_t row) const;

private:
    QLabel *m_question;
    QTableWidget *m_table;
    std::vector<QComboBox *> m_choices;
};

} // namespace forms
