// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// At most kRows consecutive rows of a table model, from first(), as a model of
// their own: a view keeps an entry for every row of its model in its header
// (8 bytes a row), so a view of a model of millions of rows is given a window
// of it. Rows added to the model within reach of the window show at once.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace toolkit {

class RowWindow : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kRows = 65'536;

    explicit RowWindow(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setSource(QAbstractItemModel *source);
    [[nodiscard]] QAbstractItemModel *source() const { return m_source; }
    [[nodiscard]] int sourceRows() const { return m_source ? m_source->rowCount() : 0; }
    [[nodiscard]] int first() const { return m_first; }
    // Moves the window to begin at `first`, kept within the model's rows.
    void moveTo(int first);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    [[nodiscard]] int clamped(int first) const;
    void reset();
    void rowsAdded();

    QPointer<QAbstractItemModel> m_source;
    int m_first = 0;
    int m_rows = 0; // the rows the views know of
};

} // namespace toolkit
