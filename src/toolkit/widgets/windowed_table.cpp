// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/windowed_table.h"

#include <QHeaderView>
#include <algorithm>
#include <utility>

namespace toolkit {

WindowedTable::WindowedTable(QWidget *parent) : QTableView(parent)
{
    m_bar.setObjectName(QStringLiteral("Bildlauf_Zeilen"));
    m_bar.hide();
    // Rows of one height: the window and the bar count in rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(&m_bar, &QScrollBar::valueChanged, this, &WindowedTable::barMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &WindowedTable::viewScrolled);
    connect(&m_window, &QAbstractItemModel::modelReset, this, &WindowedTable::updateBar);
    connect(&m_window, &QAbstractItemModel::rowsInserted, this, &WindowedTable::updateBar);
    QTableView::setModel(&m_window);
}

void WindowedTable::setRowsModel(QAbstractItemModel *model)
{
    if (m_window.source())
        m_window.source()->disconnect(this);
    m_window.setSource(model);
    // Rows beyond a full window change the bar, not the window: the model is
    // followed too, after the window has taken the change.
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &WindowedTable::updateBar);
        connect(model, &QAbstractItemModel::modelReset, this, &WindowedTable::updateBar);
    }
    updateBar();
}

int WindowedTable::pageRows() const
{
    const int height = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / height);
}

int WindowedTable::topRow() const
{
    return m_window.first() + std::max(0, rowAt(0));
}

void WindowedTable::updateBar()
{
    const bool large = windowed();
    setVerticalScrollBarPolicy(large ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_bar.setVisible(large);
    updateGeometries();
    if (!large)
        return;
    const bool moving = std::exchange(m_moving, true);
    m_bar.setRange(0, std::max(0, m_window.sourceRows() - pageRows()));
    m_bar.setPageStep(pageRows());
    m_bar.setSingleStep(1);
    m_bar.setValue(m_window.first() + verticalScrollBar()->value());
    m_moving = moving;
}

void WindowedTable::barMoved(int row)
{
    if (m_moving)
        return;
    scrollToRow(row);
}

void WindowedTable::scrollToRow(int row)
{
    if (!windowed()) {
        verticalScrollBar()->setValue(row);
        return;
    }
    const bool moving = std::exchange(m_moving, true);
    // The window moves only when the place nears its edges, so scrolling
    // within it costs no reset; then it is centred on the place.
    const int margin = RowWindow::kRows / 4;
    const int first = m_window.first();
    if (row < first + margin || row + pageRows() > first + RowWindow::kRows - margin) {
        // The current cell stays on its row of the model, selected as it
        // was, without scrolling back to it.
        const QModelIndex current = currentIndex();
        const int currentRow = this->currentRow();
        const bool selected = current.isValid() && selectionModel()->isSelected(current);
        m_window.moveTo(row - RowWindow::kRows / 2);
        const int moved = currentRow - m_window.first();
        if (current.isValid() && moved >= 0 && moved < m_window.rowCount()) {
            const bool autoScrolls = hasAutoScroll();
            setAutoScroll(false);
            selectionModel()->setCurrentIndex(m_window.index(moved, current.column()),
                                              selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                       : QItemSelectionModel::Clear);
            setAutoScroll(autoScrolls);
        } else if (current.isValid()) {
            selectionModel()->clear();
        }
    }
    verticalScrollBar()->setValue(row - m_window.first());
    m_bar.setValue(row);
    m_moving = moving;
}

int WindowedTable::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_window.first() + current.row() : -1;
}

QModelIndex WindowedTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (windowed() && (modifiers & Qt::ControlModifier) && (action == MoveHome || action == MoveEnd)) {
        const bool home = action == MoveHome;
        scrollToRow(home ? 0 : m_window.sourceRows() - pageRows());
        const int column = std::max(0, currentIndex().column());
        return m_window.index(home ? 0 : m_window.rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void WindowedTable::viewScrolled(int windowRow)
{
    // Wheel, keys or the current row moved the view inside the window.
    if (m_moving || !windowed())
        return;
    scrollToRow(m_window.first() + windowRow);
}

void WindowedTable::scrollToBottom()
{
    if (!windowed()) {
        QTableView::scrollToBottom();
        return;
    }
    scrollToRow(std::max(0, m_window.sourceRows() - pageRows()));
}

void WindowedTable::updateGeometries()
{
    QTableView::updateGeometries();
    // The view sets its margins for its headers; the bar takes the right one.
    QMargins margins = viewportMargins();
    margins.setRight(m_bar.isVisibleTo(this) ? m_bar.sizeHint().width() : 0);
    if (margins != viewportMargins())
        setViewportMargins(margins);
    if (!windowed())
        return;
    const QRect area = viewport()->geometry();
    m_bar.setGeometry(area.right() + 1, area.top(), margins.right(), area.height());
    const bool moving = std::exchange(m_moving, true);
    m_bar.setRange(0, std::max(0, m_window.sourceRows() - pageRows()));
    m_bar.setPageStep(pageRows());
    m_moving = moving;
}

void WindowedTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateBar();
}

} // namespace toolkit
