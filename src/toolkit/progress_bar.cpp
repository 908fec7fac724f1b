// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/progress_bar.h"

#include <algorithm>

namespace toolkit {

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent) { setTextVisible(false); }

void ProgressBar::setPosition(int position)
{
    setValue(std::clamp(position, minimum(), maximum()));
}

} // namespace toolkit
