// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "file_dialog_driver.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

FileDialogDriver::FileDialogDriver()
{
    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, &FileDialogDriver::poll);
    m_poll.start();
}

void FileDialogDriver::poll()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == m_handled)
        return;
    m_handled = dialog;
    ++m_seen;
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (m_name.isEmpty() || !field) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    // Set, not typed: the field's completer would take the Enter key.
    field->setFocus();
    field->setText(m_name);
    QTest::keyClick(field, Qt::Key_Return);
}
