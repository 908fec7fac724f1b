// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A push button whose onClick runs on the user's click and on performClick(),
// the tool's own click, which runs it whether the button is shown or not.
#pragma once

#include "toolkit/exceptions/event.h"

#include <QPushButton>

namespace toolkit {

class Button : public QPushButton {
    Q_OBJECT

public:
    explicit Button(QWidget *parent = nullptr);

    void performClick() { onClick(); }

    Event<> onClick;
};

} // namespace toolkit
