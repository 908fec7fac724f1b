// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/fixed_looks.h"

#include "toolkit/paint/picture_style.h"
#include "toolkit/widgets/light_palette.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace toolkit {

// -reverse, -style and a dark desktop change the other windows and the boxes
// only. Every control takes the light palette for each colour the desktop
// gave it, so its text colour comes with its background; the colours the
// window sets (a background, a field's or a label's colour) stay. Each
// control gets its palette itself: a desktop theme gives labels, buttons and
// fields palettes of their own, which a parent's would not reach. The menus
// keep the style that draws their marks.
void keepFixedLooks(QWidget &window)
{
    window.setLayoutDirection(Qt::LeftToRight);
    QStyle *fixed = PictureStyle::fixed();
    if (!fixed)
        return;
    const QPalette light = lightPalette();
    const QStyle *shared = QApplication::style();
    QList<QWidget *> controls = window.findChildren<QWidget *>();
    controls.prepend(&window);
    for (QWidget *control : controls) {
        if (control->style() == shared)
            control->setStyle(fixed);
        const QPalette desktop = QApplication::palette(control);
        QPalette kept = control->palette();
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = QPalette::ColorGroup(group);
                const auto r = QPalette::ColorRole(role);
                if (kept.brush(g, r) == desktop.brush(g, r))
                    kept.setBrush(g, r, light.brush(g, r));
            }
        control->setPalette(kept);
    }
}

} // namespace toolkit
