// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The warning sound of a refused key.
#include "toolkit/widgets/beep.h"

#include <QApplication>

namespace toolkit {

namespace {
int beeps = 0;
}

void beep()
{
    ++beeps;
    QApplication::beep();
}

int beepCount() { return beeps; }

} // namespace toolkit
