// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Check marks that only handlers set.
#include "toolkit/widgets/menu.h"

#include "toolkit/widgets/menu_style.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QWidget>

namespace toolkit {

namespace {

void apply(QAction *action, MenuStyle *style)
{
    if (QMenu *submenu = action->menu()) {
        submenu->setStyle(style);
        for (QAction *child : submenu->actions())
            apply(child, style);
        return;
    }
    if (!action->isCheckable())
        return;
    // Connected first, so the mark is back where it was before any handler runs.
    QObject::connect(action, &QAction::triggered, action, [action](bool checked) {
        const QSignalBlocker blocker(action);
        action->setChecked(!checked);
    });
}

} // namespace

void checkMarksByHandlersOnly(QWidget *menuBar)
{
    auto *style = new MenuStyle(menuBar);
    for (QAction *action : menuBar->actions())
        apply(action, style);
}

} // namespace toolkit
