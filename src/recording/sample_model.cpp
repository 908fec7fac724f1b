// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/sample_model.h"

namespace recording {

SampleModel::SampleModel(const Recorder &recorder, QObject *parent)
    : QAbstractTableModel(parent), m_recorder(recorder), m_titles(columnTitles())
{
    sync();
}

void SampleModel::sync()
{
    const int rows = static_cast<int>(m_recorder.samples().size());
    if (rows == m_rows)
        return;
    if (rows < m_rows) {
        beginResetModel();
        m_rows = rows;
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
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SampleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const Sample &sample = m_recorder.samples()[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (static_cast<Column>(column)) {
    case Column::Number:
        return index.row() + 1;
    case Column::Elapsed:
        return QString::number(sample.elapsedMs);
    case Column::TimeOfDay:
        return timeOfDayText(sample.msOfDay);
    case Column::Byte:
        return int(sample.status);
    case Column::FirstPin:
        break;
    }
    const int line = column - static_cast<int>(Column::FirstPin);
    if (line < 0 || line >= static_cast<int>(port::kStatusLines.size()))
        return {};
    return port::pinHigh(sample.status, port::kStatusLines[static_cast<std::size_t>(line)]) ? 1 : 0;
}

QVariant SampleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles[section];
}

} // namespace recording
