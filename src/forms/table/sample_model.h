// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The samples of a recording as a table for a view: each cell is made when the
// view asks for it, from rows read through a bounded cache, so the table of a
// recording of any length holds only the rows in and near its view.
#pragma once

#include "forms/table/sample_cache.h"
#include "recording/sample_source.h"

#include "recording/gap_list.h"

#include <QAbstractTableModel>

namespace forms {

class SampleModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit SampleModel(const recording::SampleSource &source, QObject *parent = nullptr);

    // Tells the views of the rows added or removed since the last call; the
    // model shows the recording as it stood then.
    void sync();

    [[nodiscard]] const std::vector<recording::ColumnSpec> &layout() const { return m_layout; }
    // The recording's gaps: the first row after a gap is marked (hatched,
    // with a tool tip that gives the gap's length).
    void setGaps(const recording::GapList &gaps) { m_gaps = &gaps; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

private:
    // The gap that ends at `row` (after the row before it), if any.
    [[nodiscard]] const recording::Gap *gapBefore(int row, const recording::Sample &sample) const;

    const recording::SampleSource &m_source;
    const recording::GapList *m_gaps = nullptr;
    SampleCache m_cache;
    int m_rows = 0;
    // The columns of the rows announced so far; a row that brings a new
    // column (the data lines turned to input) resets the views.
    recording::Columns m_columns;
    std::vector<recording::ColumnSpec> m_layout;
    QStringList m_titles;
};

} // namespace forms
