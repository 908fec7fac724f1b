// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The scroll bar: its position, keys and events.
#include "toolkit/widgets/scroll_bar.h"

#include <QKeyEvent>

namespace toolkit {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (!m_assigning)
            onChange.dispatch();
    });
}

void ScrollBar::setPosition(int position)
{
    const int before = value();
    m_assigning = true;
    setValue(position);
    m_assigning = false;
    if (value() != before)
        onChange();
}

void ScrollBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        // A key held with Ctrl, Alt or Meta is a shortcut, not a character typed.
        if (!event->text().isEmpty()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const QChar typed = event->text().front();
            onKeyPress.dispatch(typed);
            event->accept();
            return;
        }
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace toolkit
