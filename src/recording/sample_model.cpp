// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/sample_model.h"

namespace recording {

// Starts with the layout that has no optional columns, and sync() then brings the rows and columns
// up to the recorder.
SampleModel::SampleModel(const Recorder &recorder, QObject *parent)
    : QAbstractTableModel(parent), m_recorder(recorder), m_layout(columnLayout()), m_titles(columnTitles())
{
    sync();
}

void SampleModel::sync()
{
    const int rows = static_cast<int>(m_recorder.size());
    // The row count alone signals a change; with an equal count neither rows nor columns are
    // checked again.
    if (rows == m_rows)
        return;
    const Columns columns = m_recorder.columns();
    // Fewer rows means the recording was emptied or replaced, and new columns shift the layout, so
    // both need a full reset. Otherwise only the appended rows are announced: 10 rows growing to
    // 15 inserts rows 10 to 14.
    if (rows < m_rows || columns != m_columns) {
        beginResetModel();
        m_rows = rows;
        m_columns = columns;
        m_layout = columnLayout(columns);
        m_titles = columnTitles(columns);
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
    // Reads one row through SampleSource::at, so a row that cannot be read shows as zeros rather
    // than failing.
    const Sample sample = m_recorder.at(static_cast<std::size_t>(index.row()));
    const ColumnSpec column = m_layout[static_cast<std::size_t>(index.column())];
    switch (column.field) {
    case Field::Number:
        // Row numbers count from 1, unlike the model's rows, which count from 0.
        return index.row() + 1;
    case Field::Elapsed:
        return QString::number(sample.elapsedMs);
    case Field::TimeOfDay:
        return timeOfDayText(sample.msOfDay);
    default:
        break;
    }
    // All numeric columns go through cellNumber; a missing value gives an empty QVariant, which
    // the view shows as an empty cell.
    const std::optional<std::int64_t> number = cellNumber(sample, column);
    return number ? QVariant(qlonglong(*number)) : QVariant();
}

QVariant SampleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only column titles are given; vertical headers and other roles get nothing.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles[section];
}

} // namespace recording
