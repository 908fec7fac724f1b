// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/journal_offer_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace forms {

namespace {

// The dialog's texts.
const QString kCaption = QStringLiteral("Velkan Einlesen");
// The column order must match the item indices 0 to 5 used in the constructor and `kChoiceColumn`.
const QStringList kColumns{QStringLiteral("Beginn"),  QStringLiteral("Art"),
                           QStringLiteral("Zeilen"),  QStringLiteral("nicht gespeichert"),
                           QStringLiteral("Ausgaben"), QStringLiteral("Hinweis"),
                           QStringLiteral("Was geschieht")};
const QString kOk = QStringLiteral("Ausführen");
const QString kLater = QStringLiteral("Alle behalten");
constexpr int kChoiceColumn = 6;

QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    // Items are only enabled, so they can be neither selected nor edited. The table takes
    // ownership through `setItem`.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

JournalOfferDialog::JournalOfferDialog(const QString &question, const std::vector<Row> &rows, QWidget *parent)
    : QDialog(parent), m_question(new QLabel(QString(question).replace(u'\r', u'\n'), this)), m_table(new QTableWidget(int(rows.size()), int(kColumns.size()), this))
{
    setObjectName(QStringLiteral("JournalOffer"));
    setWindowTitle(kCaption);
    m_question->setObjectName(QStringLiteral("Label_Frage"));
    m_question->setWordWrap(true);
    m_table->setObjectName(QStringLiteral("Tabelle_Journale"));
    m_table->setHorizontalHeaderLabels(kColumns);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const int r = int(i);
        m_table->setItem(r, 0, cell(row.started));
        m_table->setItem(r, 1, cell(row.kind));
        m_table->setItem(r, 2, cell(row.rows, Qt::AlignRight));
        m_table->setItem(r, 3, cell(row.unsaved, Qt::AlignRight));
        m_table->setItem(r, 4, cell(row.writes));
        m_table->setItem(r, 5, cell(row.note));
        // The path tooltip goes on the six text cells only, since the last column holds a combo
        // box instead of an item.
        for (int c = 0; c < kChoiceColumn; ++c)
            m_table->item(r, c)->setToolTip(row.path);
        auto *choices = new QComboBox(m_table);
        choices->setObjectName(QStringLiteral("Auswahl_%1").arg(r + 1));
        choices->addItems(row.choices);
        // `chosen` stays 0 as `rowOf` fills it, so each row's first choice is preselected.
        choices->setCurrentIndex(row.chosen);
        m_table->setCellWidget(r, kChoiceColumn, choices);
        m_choices.push_back(choices);
    }
    m_table->resizeColumnsToContents();
    // The choice column is widened to the widest combo box so that no choice is cut off.
    for (const QComboBox *choices : m_choices)
        m_table->setColumnWidth(kChoiceColumn, std::max(m_table->columnWidth(kChoiceColumn), choices->sizeHint().width()));
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(kOk, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Btn_Ausfuehren"));
    // Making Execute the default button means Enter carries out the shown choices.
    ok->setDefault(true);
    // The reject role makes `exec` return something other than Accepted, which keeps every
    // journal.
    buttons->addButton(kLater, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Btn_AlleBehalten"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    // Wide enough for every column; as high as a dozen rows, then it scrolls.
    int width = m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth();
    for (int c = 0; c < m_table->columnCount(); ++c)
        width += m_table->columnWidth(c);
    // At most 12 rows set the height. For example, 3 rows give header, frames and three row
    // heights as a fixed height. With 20 rows there is no maximum, so the table scrolls and can
    // grow.
    const int shown = std::min<int>(int(rows.size()), 12);
    const int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth() +
                       shown * m_table->verticalHeader()->defaultSectionSize();
    // The width is never less than 400, even for narrow contents.
    m_table->setMinimumSize(std::max(width, 400), height);
    if (rows.size() <= 12)
        m_table->setMaximumHeight(height);
}

QString JournalOfferDialog::choice(std::size_t row) const
{
    // An out-of-range row gives an empty text, which matches no choice in the offer.
    return row < m_choices.size() ? m_choices[row]->currentText() : QString();
}

} // namespace forms
