// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The short warning sound of a refused key.
#pragma once

namespace toolkit {

void beep();

// How many beeps have sounded since start; lets a test hear them.
[[nodiscard]] int beepCount();

} // namespace toolkit
