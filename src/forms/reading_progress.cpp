// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/reading_progress.h"

#include <QCoreApplication>

namespace forms {

namespace {


constexpr qint64 kTurnEveryMs = 50;
// The bar runs from 0 to 1000, so it moves in thousandths of the bytes read.
constexpr int kSteps = 1000;

QString readText(std::size_t read, std::size_t rows)
{
    return QStringLiteral("Das Journal wird gelesen: %1 von %2 Zeilen").arg(read).arg(rows);
}

} // namespace

ReadingProgress::ReadingProgress(QWidget *parent, std::size_t rows)
    : m_dialog(readText(0, rows), QString(), 0, kSteps, parent), m_rows(rows)
{
    m_dialog.setObjectName(QStringLiteral("Fortschritt_Journal"));
    m_dialog.setWindowTitle(QStringLiteral("Velkan Einlesen"));
    // Short reads finish before the 300 ms delay, so they never show the dialog.
    m_dialog.setMinimumDuration(300);
    m_dialog.setWindowModality(Qt::WindowModal);
}

recording::ScanProgress ReadingProgress::callback()
{
    return [this](std::size_t done, std::size_t total) { show(done, total); };
}

void ReadingProgress::show(std::size_t done, std::size_t total)
{
    // Calls within 50 ms of the last update are skipped, except the final one where `done` reaches
    // `total`.
    if (m_since.isValid() && m_since.elapsed() < kTurnEveryMs && done < total)
        return;
    m_since.start();
    // The rows as the share of the bytes: the header is a few dozen of them.
    const std::size_t read = total ? std::size_t(double(m_rows) * double(done) / double(total)) : m_rows;
    m_dialog.setLabelText(readText(std::min(read, m_rows), m_rows));
    // Reaching the maximum step closes the dialog, since QProgressDialog closes itself by default
    // at its maximum.
    m_dialog.setValue(total ? int(double(done) * kSteps / double(total)) : kSteps);
    QCoreApplication::processEvents();
}

} // namespace forms
