// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Answers the box that lists the left journals as a user would: notes what
// each box showed (its question, every row's cells, choices and the choice
// offered first), picks the choices a test gives for it in the rows' combo
// boxes and presses "Ausführen"; a box without answers is left with Escape.
#pragma once

#include "forms/journal_offer_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

class OfferDialogDriver {
public:
    struct Row {
        QStringList cells; // Beginn, Art, Zeilen, nicht gespeichert, Ausgaben, Hinweis
        QString path;      // the row's tooltip
        QStringList choices;
        QString offered;   // the choice offered first
    };
    struct Box {
        QString question;
        QList<Row> rows;
    };

    OfferDialogDriver()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }

    // The choices for the next boxes, one map (row → choice) per box; a row
    // not in the map keeps what is offered. Boxes beyond them get Escape.
    QList<QMap<int, QString>> answers;
    // Called once for each box as soon as it is seen open, before it is answered.
    std::function<void(const Box &)> whenShown;

    [[nodiscard]] const QList<Box> &boxes() const { return m_boxes; }

private:
    void poll()
    {
        auto *dialog = qobject_cast<forms::JournalOfferDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == m_handled)
            return;
        m_handled = dialog;
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("Tabelle_Journale"));
        Box box{dialog->findChild<QLabel *>(QStringLiteral("Label_Frage"))->text(), {}};
        for (int r = 0; r < table->rowCount(); ++r) {
            Row row;
            for (int c = 0; c + 1 < table->columnCount(); ++c)
                row.cells << table->item(r, c)->text();
            row.path = table->item(r, 0)->toolTip();
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("Auswahl_%1").arg(r + 1));
            for (int i = 0; i < combo->count(); ++i)
                row.choices << combo->itemText(i);
            row.offered = combo->currentText();
            box.rows << row;
        }
        m_boxes << box;
        if (whenShown)
            whenShown(box);
        if (answers.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            const QMap<int, QString> chosen = answers.takeFirst();
            for (auto it = chosen.begin(); it != chosen.end(); ++it)
                dialog->findChild<QComboBox *>(QStringLiteral("Auswahl_%1").arg(it.key() + 1))->setCurrentText(it.value());
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Btn_Ausfuehren")), Qt::LeftButton);
        }
        m_handled = nullptr; // the next box may be made at the same address
    }

    QTimer m_poll;
    QObject *m_handled = nullptr;
    QList<Box> m_boxes;
};
