// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/table/sample_model.h"

#include <algorithm>
#include <limits>

namespace forms {

SampleModel::SampleModel(const recording::SampleSource &source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_cache(source), m_layout(recording::columnLayout()), m_titles(recording::columnTitles())
{
    sync();
}

void SampleModel::sync()
{
    // A view counts its rows in int; a longer recording shows its first rows.
    const int rows = static_cast<int>(std::min<std::size_t>(m_source.size(), std::numeric_limits<int>::max()));
    if (rows == m_rows)
        return;
    const recording::Columns columns = m_source.columns();
    if (rows < m_rows || columns != m_columns) {
        beginResetModel();
        m_cache.clear();
        m_rows = rows;
        m_columns = columns;
        m_layout = recording::columnLayout(columns);
        m_titles = recording::columnTitles(columns);
        endResetModel();
        return;
    }
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

int SampleModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int SampleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_layout.size());
}

QVariant SampleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() >= int(m_layout.size()))
        return {};
    const recording::Sample *found = m_cache.find(static_cast<std::size_t>(index.row()));
    if (!found) // emptied since the last sync
        return {};
    const recording::Sample &sample = *found;
    const recording::ColumnSpec column = m_layout[static_cast<std::size_t>(index.column())];
    switch (column.field) {
    case recording::Field::Number:
        return index.row() + 1;
    case recording::Field::Elapsed:
        return QString::number(sample.elapsedUs / 1000);
    case recording::Field::TimeOfDay:
        return recording::timeOfDayText(sample.msOfDay);
    default:
        break;
    }
    const std::optional<std::int64_t> number = recording::cellNumber(sample, column);
    return number ? QVariant(qlonglong(*number)) : QVariant();
}

QVariant SampleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles[section];
}

} // namespace forms
