// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A table view for a model of any number of rows of one height. Up to
// RowWindow::kRows rows it is a plain table view of the model; beyond, the
// view shows a window of the model's rows around the place in view, and a
// scroll bar of its own, in place of the view's, spans all rows. Wheel, keys
// and the scroll bar move through all of them; the window follows, so the
// view's header never holds more than the window's rows.
#pragma once

#include "toolkit/widgets/row_window.h"

#include <QScrollBar>
#include <QTableView>

namespace toolkit {

class WindowedTable : public QTableView {
    Q_OBJECT

public:
    explicit WindowedTable(QWidget *parent = nullptr);

    // The model whose rows are shown (the view's own model() is the window).
    void setRowsModel(QAbstractItemModel *model);
    [[nodiscard]] RowWindow &window() { return m_window; }
    // The first row of the model in view.
    [[nodiscard]] int topRow() const;
    // The model's row at the top of the view.
    void scrollToRow(int row);
    void scrollToBottom();

    // The model's row of the current cell, or -1.
    [[nodiscard]] int currentRow() const;

protected:
    // Ctrl+Home and Ctrl+End go to the model's first and last row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    [[nodiscard]] bool windowed() const { return m_window.sourceRows() > RowWindow::kRows; }
    [[nodiscard]] int pageRows() const;
    // The outer bar's range and place, shown only while the model is windowed.
    void updateBar();
    void barMoved(int row);
    void viewScrolled(int windowRow);

    RowWindow m_window;
    QScrollBar m_bar{Qt::Vertical, this};
    bool m_moving = false;
};

} // namespace toolkit
