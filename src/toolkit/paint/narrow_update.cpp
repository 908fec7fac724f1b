// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/paint/narrow_update.h"

#include <QRect>
#include <QWidget>

namespace toolkit {

void narrowUpdate(QWidget &widget, const QRect &area, const std::function<void()> &change)
{
    // The attribute itself, not setUpdatesEnabled(): turning updates back on
    // that way updates the whole widget, which is what is to be avoided.
    if (widget.testAttribute(Qt::WA_UpdatesDisabled)) {
        change();
        return;
    }
    widget.setAttribute(Qt::WA_UpdatesDisabled, true);
    try {
        change();
    } catch (...) {
        widget.setAttribute(Qt::WA_UpdatesDisabled, false);
        widget.update();
        throw;
    }
    widget.setAttribute(Qt::WA_UpdatesDisabled, false);
    widget.update(area);
}

} // namespace toolkit
