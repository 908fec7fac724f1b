// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Records and closes the boxes the tool opens.
#include "message_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QTest>

MessageBoxWatcher::MessageBoxWatcher(int closeAfterMs) : m_closeAfterMs(closeAfterMs)
{
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, &MessageBoxWatcher::poll);
    m_poll.start();
}

bool MessageBoxWatcher::isBoxOpen() const
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
}

void MessageBoxWatcher::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (box != m_seen) {
        m_seen = box;
        m_seenAt = now;
        Box seen{box->windowTitle(), box->text(), box->icon(), {}};
        // The buttons a user sees: a hidden one only answers Escape.
        for (QAbstractButton *button : box->buttons())
            if (!button->isHidden())
                seen.buttons.append(button->text());
        m_boxes.append(seen);
        if (whenShown)
            whenShown(seen);
        // Closed by the callback: the next box may be made at the same address.
        if (!box->isVisible()) {
            m_seen = nullptr;
            return;
        }
    }
    if (!m_closing || now - m_seenAt < m_closeAfterMs)
        return;
    if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
        m_seen = nullptr;
        QTest::mouseClick(ok, Qt::LeftButton);
        return;
    }
    for (QAbstractButton *button : box->buttons())
        if (!m_answer.isEmpty() && button->text() == m_answer) {
            m_seen = nullptr;
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
}
