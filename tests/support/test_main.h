// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// main() for the widget tests: the tool's own application object (its fonts,
// title and exception handler) instead of a bare QApplication, with the style
// the program draws with.
#pragma once

#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"

#include <QTest>

#define VELKAN_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        toolkit::Application application(argc, argv);                                             \
        toolkit::PictureStyle::install();                                                         \
        TestObject test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                   \
    }
