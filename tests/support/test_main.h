// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// main() for the widget tests: the tool's own application object (its fonts,
// title and exception handler) instead of a bare QApplication.
#pragma once

#include "toolkit/application.h"

#include <QTest>

#define VELKAN_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        toolkit::Application application(argc, argv);                                             \
        TestObject test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                   \
    }
