// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The radio group: its items, columns and click rules.
#include "toolkit/widgets/radio_group.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace toolkit {

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent) {}

void RadioGroup::setItems(const QStringList &items)
{
    for (QRadioButton *button : m_buttons)
        delete button;
    m_buttons.clear();
    m_items = items;
    m_itemIndex = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        button->setObjectName(objectName() + QStringLiteral("_item%1").arg(i));
        const int index = static_cast<int>(i);
        connect(button, &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked && index != m_itemIndex) {
                m_itemIndex = index;
                updateFocusPolicies();
                onClick.dispatch();
            }
        });
        button->installEventFilter(this);
        m_buttons.push_back(button);
    }
    updateFocusPolicies();
    arrange();
}

void RadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    arrange();
}

QRadioButton *RadioGroup::button(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}

void RadioGroup::setItemIndex(int index)
{
    if (index == m_itemIndex)
        return;
    if (index < 0 || index >= static_cast<int>(m_buttons.size())) {
        // Clearing: the exclusive buttons only let go when none is exclusive.
        if (QRadioButton *current = button(m_itemIndex)) {
            const QSignalBlocker blocker(current);
            current->setAutoExclusive(false);
            current->setChecked(false);
            current->setAutoExclusive(true);
        }
        m_itemIndex = -1;
        updateFocusPolicies();
        return;
    }
    {
        const QSignalBlocker blocker(m_buttons[index]);
        m_buttons[index]->setChecked(true);
    }
    m_itemIndex = index;
    updateFocusPolicies();
    onClick();
}

bool RadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto found = std::find(m_buttons.begin(), m_buttons.end(), watched);
    if (found == m_buttons.end())
        return QGroupBox::eventFilter(watched, event);
    // The radio buttons' own arrow keys move by geometry and stop at the edges;
    // the group moves in item order and wraps instead.
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveBy(static_cast<int>(found - m_buttons.begin()), -1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveBy(static_cast<int>(found - m_buttons.begin()), +1);
        return true;
    default:
        return QGroupBox::eventFilter(watched, event);
    }
}

void RadioGroup::moveBy(int from, int step)
{
    const int count = static_cast<int>(m_buttons.size());
    const int to = ((from + step) % count + count) % count;
    QRadioButton *target = m_buttons[to];
    target->setFocus(Qt::OtherFocusReason);
    // Checking it is a choice of the user: the toggled connection raises onClick.
    target->setChecked(true);
}

void RadioGroup::updateFocusPolicies()
{
    // With no item selected, the keyboard cannot enter the group; once one is,
    // Tab reaches that one and the arrow keys move on from it.
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        m_buttons[i]->setFocusPolicy(m_itemIndex < 0 ? Qt::ClickFocus
                                     : i == m_itemIndex ? Qt::StrongFocus
                                                        : Qt::ClickFocus);
}

void RadioGroup::arrange()
{
    if (m_buttons.empty())
        return;
    // Items fill the columns top to bottom, each an equal share of the frame
    // below the caption.
    const int count = static_cast<int>(m_buttons.size());
    const int perColumn = (count + m_columns - 1) / m_columns;
    const int textHeight = fontMetrics().height();
    const int buttonWidth = (width() - 10) / m_columns;
    const int free = height() - textHeight - 5;
    const int buttonHeight = free / perColumn;
    const int top = textHeight + 1 + (free % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        m_buttons[i]->setGeometry((i / perColumn) * buttonWidth + 8,
                                  (i % perColumn) * buttonHeight + top, buttonWidth, buttonHeight);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrange();
}

void RadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrange();
}

} // namespace toolkit
