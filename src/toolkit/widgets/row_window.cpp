// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/row_window.h"

#include <algorithm>

namespace toolkit {

void RowWindow::setSource(QAbstractItemModel *source)
{
    if (m_source)
        m_source->disconnect(this);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this, &RowWindow::rowsAdded);
        // Anything else the model does is taken as a new table.
        connect(source, &QAbstractItemModel::modelReset, this, &RowWindow::reset);
        connect(source, &QAbstractItemModel::layoutChanged, this, &RowWindow::reset);
        connect(source, &QAbstractItemModel::dataChanged, this, &RowWindow::reset);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &RowWindow::reset);
        connect(source, &QAbstractItemModel::columnsInserted, this, &RowWindow::reset);
        connect(source, &QAbstractItemModel::columnsRemoved, this, &RowWindow::reset);
        connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    reset();
}

// A window may reach past the model's last row: rows added there show
// without a move.
int RowWindow::clamped(int first) const { return std::clamp(first, 0, std::max(0, sourceRows() - kRows / 2)); }

void RowWindow::moveTo(int first)
{
    first = clamped(first);
    if (first == m_first)
        return;
    // Not a reset: the views keep their columns' widths and the window
    // stays as many rows long, its cells and row titles changed.
    m_first = first;
    const int rows = std::min(kRows, sourceRows() - m_first);
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (m_rows > 0) {
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
}

void RowWindow::reset()
{
    beginResetModel();
    m_first = clamped(m_first);
    m_rows = std::min(kRows, sourceRows() - m_first);
    endResetModel();
}

void RowWindow::rowsAdded()
{
    const int rows = std::min(kRows, sourceRows() - m_first);
    if (rows < m_rows) {
        reset();
        return;
    }
    if (rows == m_rows)
        return;
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

int RowWindow::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int RowWindow::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant RowWindow::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= m_rows)
        return {};
    return m_source->index(m_first + index.row(), index.column()).data(role);
}

QVariant RowWindow::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    return m_source->headerData(orientation == Qt::Vertical ? m_first + section : section, orientation, role);
}

} // namespace toolkit
