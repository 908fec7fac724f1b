// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// child<T>(window, "Name"): how tests and benchmarks reach a window's controls,
// menu commands and timers, by the objectName its form gives them. A name
// that is missing, or of another kind, stops the test program at once with
// the name in the message, rather than failing later on a null pointer.
#pragma once

#include <QObject>
#include <QtGlobal>
#include <typeinfo>

template <typename T>
[[nodiscard]] T *child(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("%s has no %s named \"%s\"", qPrintable(window.objectName()), typeid(T).name(), name);
    return found;
}
