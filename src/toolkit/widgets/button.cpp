// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The push button and its click event.
#include "toolkit/widgets/button.h"

namespace toolkit {

Button::Button(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { onClick.dispatch(); });
}

} // namespace toolkit
