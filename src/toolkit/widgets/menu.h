// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Menu items whose check marks change only when a handler sets them: the mark
// shows which window is shown, which only the switching handler knows, while by
// itself a checkable QAction flips its mark on every choice.
// The menus show a mark where an item is checked and nothing where it is not.
#pragma once

class QWidget;

namespace toolkit {

// Applies to every action in the menus below `menuBar`. Call before the
// handlers are connected.
void checkMarksByHandlersOnly(QWidget *menuBar);

} // namespace toolkit
