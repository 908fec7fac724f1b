// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Answers the tool's file dialogs while a test drives the windows, as a user
// does: puts the name into the dialog's name field and presses Enter, or
// presses Escape when no name is given.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class FileDialogDriver : public QObject {
    Q_OBJECT

public:
    FileDialogDriver();

    // The name typed into the next dialogs; empty cancels them.
    void setName(const QString &name) { m_name = name; }
    [[nodiscard]] int dialogsSeen() const { return m_seen; }

private:
    void poll();

    QTimer m_poll;
    QString m_name;
    int m_seen = 0;
    QObject *m_handled = nullptr;
};
