// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A window that keeps its own looks whatever the desktop: laid out left to
// right, drawn in the fixed picture style, in the light palette wherever the
// desktop gave a colour, with the colours the window sets itself kept.
#pragma once

class QWidget;

namespace toolkit {

// Gives `window` and every control in it the fixed looks; call once, after
// its controls exist with the colours they set.
void keepFixedLooks(QWidget &window);

} // namespace toolkit
