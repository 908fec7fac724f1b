// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/save_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

namespace {

const QString kTitle = QStringLiteral("Velkan Einlesen");
const QString kCancel = QStringLiteral("Abbrechen");
// The widest text the label shows, for its width.
const QString kWidest = QStringLiteral("Speichern: 17 280 000 von 17 280 000 Zeilen, noch 59 min");

// Groups of three digits with a space that does not break.
QString grouped(std::size_t number)
{
    QString digits = QString::number(qulonglong(number));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

} // namespace

SaveProgress::SaveProgress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog_Speichern"));
    setWindowTitle(kTitle);
    setModal(false);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Label_Speichern"));
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(kWidest) + 8);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("Fortschritt_Speichern"));
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(kCancel, this);
    m_cancel->setObjectName(QStringLiteral("Btn_Abbrechen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &SaveProgress::reject);
}

QString SaveProgress::text(std::size_t done, std::size_t all, std::chrono::milliseconds running)
{
    QString shown = QStringLiteral("Speichern: %1 von %2 Zeilen").arg(grouped(done), grouped(all));
    // The rate of the rows so far gives the rest; too early it says nothing.
    if (done == 0 || done >= all || running < std::chrono::milliseconds(500))
        return shown;
    const double leftS = double(running.count()) / 1000.0 * double(all - done) / double(done);
    const auto seconds = static_cast<long long>(leftS + 0.999);
    return shown + (seconds < 60 ? QStringLiteral(", noch %1 s").arg(seconds)
                                 : QStringLiteral(", noch %1 min").arg((seconds + 59) / 60));
}

void SaveProgress::show(std::size_t done, std::size_t all, std::chrono::milliseconds running)
{
    m_text->setText(text(done, all, running));
    m_bar->setValue(all == 0 ? 0 : int(1000.0 * double(done) / double(all)));
    m_cancel->setEnabled(true);
    if (!isVisible())
        QDialog::show();
}

void SaveProgress::reject()
{
    // The save stops at its next block of rows; the window goes when it has.
    m_cancel->setEnabled(false);
    emit cancelled();
}

} // namespace forms
