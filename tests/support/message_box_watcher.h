// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Watches for the tool's modal message boxes while a test drives the windows,
// notes what each one showed, and closes it with its OK button as a user would.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class MessageBoxWatcher : public QObject {
    Q_OBJECT

public:
    struct Box {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons; // texts of the buttons shown
    };

    // Boxes are closed `closeAfterMs` after they appear.
    explicit MessageBoxWatcher(int closeAfterMs = 0);

    [[nodiscard]] const QList<Box> &boxes() const { return m_boxes; }
    [[nodiscard]] bool isBoxOpen() const;
    // Stop closing boxes (to look at one while it is open), or close them again.
    void setClosing(bool closing) { m_closing = closing; }
    void setCloseAfter(int milliseconds) { m_closeAfterMs = milliseconds; }
    // A box without an OK button (a question) is closed with the button of
    // this text; empty leaves such boxes open.
    void setAnswer(const QString &buttonText) { m_answer = buttonText; }
    void clear() { m_boxes.clear(); }

    // Called once for each box as soon as it is seen open.
    std::function<void(const Box &)> whenShown;

private:
    void poll();

    QTimer m_poll;
    int m_closeAfterMs;
    bool m_closing = true;
    QString m_answer;
    QMessageBox *m_seen = nullptr;
    qint64 m_seenAt = 0;
    QList<Box> m_boxes;
};
