// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A window that is hidden and shown again gives the keyboard focus back to the
// control that had it while the window was last in use, not to whichever
// control the toolkit picks as the window comes back. Focus moves made while
// the window is hidden or being hidden do not count.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace toolkit {

class FocusKeeper : public QObject {
    Q_OBJECT

public:
    // Keeps the focus of `window`, which it belongs to.
    explicit FocusKeeper(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusMoved(QWidget *now);

    QWidget &m_window;
    QPointer<QWidget> m_kept;
};

} // namespace toolkit
