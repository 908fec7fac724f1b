// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// main() for the widget tests: the tool's own application object (its fonts,
// title and exception handler) instead of a bare QApplication, with the style
// the program draws with, and the configuration in a folder of the test's own.
#pragma once

#include "own_config_folder.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"

#include <QTest>

#define VELKAN_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                               \
    {                                                                                             \
        const OwnConfigFolder config;                                                             \
        toolkit::Application application(argc, argv);                                             \
        toolkit::PictureStyle::install();                                                         \
        TestObject test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                   \
    }
