// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The tool's windows as the program starts them, for a benchmark's child: its
// application object, the style it draws with, the two windows, the output
// window shown; and the recording table set up as the input window sets it.
#pragma once

#include "forms/shell.h"
#include "forms/velkan2_unit.h"
#include "forms/velkan_unit.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/windowed_table.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTest>

class ToolWindows {
public:
    ToolWindows(int &argc, char **argv) : m_application(argc, argv), m_styled(installStyle())
    {
        form1().show();
    }

    [[nodiscard]] toolkit::Application &application() { return m_application; }
    [[nodiscard]] TForm1 &form1() { return m_windows.form1(); }
    [[nodiscard]] TForm2 &form2() { return m_windows.form2(); }
    // True once the output window is on the screen.
    [[nodiscard]] bool exposed() { return QTest::qWaitForWindowExposed(&form1()); }

private:
    static bool installStyle()
    {
        toolkit::PictureStyle::install();
        return true;
    }

    toolkit::Application m_application;
    [[maybe_unused]] bool m_styled; // the style is in place before the windows are made
    forms::Shell m_windows;
};

// The recording table as the input window sets it up: no row numbers, rows
// of the font's height and fixed, columns the user may widen; `model` shown.
inline void setUpRecordingTable(toolkit::WindowedTable &view, QAbstractItemModel &model)
{
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view.setRowsModel(&model);
}

// The recording table set up, shown at 900 x 500 and scrolled to its end, as
// a user sees a recording that has just ended.
inline void showRecordingTable(toolkit::WindowedTable &view, QAbstractItemModel &model)
{
    setUpRecordingTable(view, model);
    view.resize(900, 500);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.scrollToBottom();
    view.repaint();
}
