// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A change to a control that redraws only a known part of it. Qt repaints the
// whole control on such a change, and with it every neighbour it touches by a
// pixel; a run's field and value bar change on every step and touch buttons,
// a group frame and the speed bar at their edges.
#pragma once

#include <functional>

class QRect;
class QWidget;

namespace toolkit {

// Runs `change` with the updates `widget` asks for held back, then updates
// only `area` of it (in its own coordinates): for a change known to alter
// nothing of the widget outside that area. Where updates were already held
// back, or `change` throws, the whole widget is updated as usual.
void narrowUpdate(QWidget &widget, const QRect &area, const std::function<void()> &change);

} // namespace toolkit
