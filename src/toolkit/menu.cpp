// Check marks that only handlers set.
#include "toolkit/menu.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QWidget>

namespace toolkit {

namespace {

void apply(QAction *action)
{
    if (QMenu *submenu = action->menu()) {
        for (QAction *child : submenu->actions())
            apply(child);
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
    for (QAction *action : menuBar->actions())
        apply(action);
}

} // namespace toolkit
