// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// child<T>(window, "Name"): how tests and benchmarks reach a window's controls,
// menu commands and timers, by the objectName its form gives them. A name
// that is missing, or of another kind, stops the test program at once with
// the name in the message, rather than failing later on a null pointer.
// chooseItem(): how they choose an item of a radio group, as a user does.
#pragma once

#include "toolkit/widgets/radio_group.h"

#include <QObject>
#include <QRadioButton>
#include <QTest>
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

// Chooses an item of a radio group with a click on its indicator, as a user does.
inline void chooseItem(toolkit::RadioGroup *group, int index)
{
    QRadioButton *item = group->button(index);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}
