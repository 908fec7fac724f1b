// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// One start of a bare Qt window of the output window's size for bench_startup,
// the baseline a Qt developer would write: Qt Widgets only, none of the tool's
// code or libraries. Prints "shown <peak memory in KiB>" once the window is on
// screen and painted, and ends.
#include "shown_reporter.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(320, 352);
    ShownReporter reporter;
    window.show();
    return QApplication::exec();
}
