// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/table/sample_model.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <limits>

namespace forms {

SampleModel::SampleModel(const recording::SampleSource &source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_cache(source), m_layout(recording::columnLayout()), m_titles(recording::columnTitles())
{
    // m_rows starts at 0, so this first sync announces every row the source already holds.
    sync();
}

void SampleModel::sync()
{
    // A view counts its rows in int; a longer recording shows its first rows.
    const int rows = static_cast<int>(std::min<std::size_t>(m_source.size(), std::numeric_limits<int>::max()));
    // An unchanged row count returns before the columns are compared, so a change of columns takes
    // effect only together with a change in the row count.
    if (rows == m_rows)
        return;
    const recording::Columns columns = m_source.columns();
    // Fewer rows or other columns reset the whole model and clear the cache, whose blocks may hold
    // rows that no longer exist; only growth with the same columns is announced as an insert.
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
    // Example: with m_rows 100 and rows 150, rows 100 to 149 are inserted.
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
    // Alignment is answered before any row is read, so it never touches the cache.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    const bool gapRole = role == Qt::BackgroundRole || role == Qt::ToolTipRole;
    if ((role != Qt::DisplayRole && !gapRole) || index.column() >= int(m_layout.size()))
        return {};
    // On a miss this reads a whole block from the source; the pointer stays valid only until the
    // next find.
    const recording::Sample *found = m_cache.find(static_cast<std::size_t>(index.row()));
    if (!found) // emptied since the last sync
        return {};
    const recording::Sample &sample = *found;
    if (gapRole) {
        const recording::Gap *gap = gapBefore(index.row(), sample);
        if (!gap)
            return {};
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(0xE0, 0x90, 0x30), Qt::BDiagPattern);
        return QStringLiteral("Lücke davor: %1 ms ohne Messung").arg(gap->lengthUs() / 1000);
    }
    const recording::ColumnSpec column = m_layout[static_cast<std::size_t>(index.column())];
    switch (column.field) {
    case recording::Field::Number:
        // The number column counts from 1; row 0 shows 1.
        return index.row() + 1;
    case recording::Field::Elapsed:
        // elapsedUs is an integer count, so the division truncates: 1999 µs shows as 1.
        return QString::number(sample.elapsedUs / 1000);
    case recording::Field::TimeOfDay:
        return recording::timeOfDayText(sample.msOfDay);
    default:
        break;
    }
    const std::optional<std::int64_t> number = recording::cellNumber(sample, column);
    // Every other field comes from cellNumber; a field with no number gives an empty cell.
    return number ? QVariant(qlonglong(*number)) : QVariant();
}

const recording::Gap *SampleModel::gapBefore(int row, const recording::Sample &sample) const
{
    if (!m_gaps || m_gaps->empty())
        return nullptr;
    // The sample is copied: the cache may drop its block when it reads the row before.
    const std::int64_t at = sample.elapsedUs;
    const recording::Sample *previous = row > 0 ? m_cache.find(std::size_t(row - 1)) : nullptr;
    // The first row compares against −1, so a gap ending at time 0 or later and at or before its
    // time marks it.
    const std::int64_t after = previous ? previous->elapsedUs : -1;
    // The gap's end must lie after the row before and at or before this row, so each gap marks
    // exactly one row: the first one after it.
    for (const recording::Gap &gap : m_gaps->between(after, at))
        if (gap.toUs > after && gap.toUs <= at)
            return &gap;
    return nullptr;
}

QVariant SampleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections past the titles get no text.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles[section];
}

} // namespace forms
