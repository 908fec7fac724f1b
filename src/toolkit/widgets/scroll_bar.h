// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A scroll bar with a position and the window's two events: onChange on every
// real change of the position (by mouse, keyboard, dragging or the tool), and
// onKeyPress with each character typed while it has the focus (Shift and
// Caps Lock included, not with Ctrl, Alt or Meta held).
// Keys: Left, Up and Page Up one position down; Right, Down and Page Down one up;
// Home to the minimum, End to the maximum.
#pragma once

#include "toolkit/exceptions/event.h"

#include <QChar>
#include <QScrollBar>

namespace toolkit {

class ScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit ScrollBar(QWidget *parent = nullptr);

    [[nodiscard]] int position() const { return value(); }
    void setPosition(int position);

    Event<> onChange;
    Event<QChar> onKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_assigning = false;
};

} // namespace toolkit
