// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The light palette a window keeps whatever the desktop's colours: dark text
// on light controls, the colours Qt's Fusion style has on a desktop without a
// theme. Fusion's own standard palette follows the desktop's theme, so the
// colours are held here.
#pragma once

#include <QPalette>

namespace toolkit {

[[nodiscard]] QPalette lightPalette();

} // namespace toolkit
