// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// Shell: the two windows of the running program, the output window Form1
// created first, then the input window Form2, hidden. It switches between them
// from their menus and keeps the output window's check marks on the window
// shown; closing the input window closes the output window.
#pragma once

#include "forms/journal_offer.h"
#include "forms/velkan2_unit.h"
#include "forms/velkan_unit.h"

#include <QObject>

namespace forms {

class Shell : public QObject {
    Q_OBJECT

public:
    Shell();

    [[nodiscard]] TForm1 &form1() { return Form1; }
    [[nodiscard]] TForm2 &form2() { return Form2; }

    // Offers the recordings left unsaved in journals by an earlier run; one
    // taken over shows in the input window, which is shown then. A capture's
    // journal is opened through `openCapture`, else in a capture window of
    // its own.
    void offerLeftJournals(const QString &folder, const OpenCapture &openCapture = {});

private:
    void showInput();
    void showOutput();

    TForm1 Form1;
    TForm2 Form2;
};

} // namespace forms
