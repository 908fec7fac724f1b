// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// guarded(): the gate to the default exception handler, which the application
// object registers.
#include "toolkit/exceptions/event.h"

#include <cstdio>
#include <utility>

namespace toolkit {

namespace {

// Without an application object there is nobody to show a box to.
void printException(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unbekannter Fehler\n");
    }
}

ExceptionHandler g_handler = nullptr;

} // namespace

ExceptionHandler setExceptionHandler(ExceptionHandler handler) { return std::exchange(g_handler, handler); }

void guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (...) {
        (g_handler ? g_handler : printException)(std::current_exception());
    }
}

} // namespace toolkit
