// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// guarded(): the gate to the default exception handler.
#include "toolkit/event.h"

#include "toolkit/application.h"

namespace toolkit {

void guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        Application::handleException(std::current_exception());
    }
}

} // namespace toolkit
