// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers

#include "toolkit/widgets/menu_style.h"

#include <QStyleOptionMenuItem>

namespace toolkit {

MenuStyle::MenuStyle(QObject *parent) { setParent(parent); }

void MenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuItem && item != nullptr
        && item->checkType != QStyleOptionMenuItem::NotCheckable && !item->checked) {
        // Drawn as an item without a mark; the menu still reserves the room for
        // marks, so its text stays in line with the checked one's.
        QStyleOptionMenuItem unmarked(*item);
        unmarked.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &unmarked, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace toolkit
